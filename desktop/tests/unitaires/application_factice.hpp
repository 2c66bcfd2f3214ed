// An Application that records what is asked of it, for the shell's and the bridge's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/application.hpp"

namespace essais {

// Answers in place of a real window and application, writing the operations asked of them as text
// into one journal that a test reads back in order. The application owns that journal and lends it
// to its window by reference. Failures are chosen beforehand, by operation name for the window and
// by flags for the application. An entry is written before the outcome is decided, so a failed
// operation is recorded too.
class FenetreFactice final : public cadriciel::Fenetre {
 public:
  explicit FenetreFactice(std::vector<std::string>& journal) : journal_(journal) {}
  const std::string& etiquette() const override { return etiquette_; }
  cadriciel::Resultat<void> montrer() override { return noter("montrer"); }
  cadriciel::Resultat<void> demineuriser() override { return noter("demineuriser"); }
  cadriciel::Resultat<void> focaliser() override { return noter("focaliser"); }
  // Recorded as "maximiser", so that is the name to put in echecs to make it fail; maximisee()
  // stays false afterwards.
  cadriciel::Resultat<void> basculerMaximisation() override { return noter("maximiser"); }
  std::string titre() const override { return "Tarvane"; }
  bool visible() const override { return true; }
  bool minimisee() const override { return false; }
  bool maximisee() const override { return false; }
  bool pleinEcran() const override { return false; }
  bool focalisee() const override { return false; }
  bool redimensionnable() const override { return true; }
  bool decoree() const override { return true; }
  cadriciel::Dimensions tailleInterieure() const override { return {1100, 760}; }
  cadriciel::Dimensions tailleExterieure() const override { return {1100, 760}; }
  cadriciel::Position positionExterieure() const override { return {}; }
  double facteurEchelle() const override { return 1; }

  /// Operations that fail, by name.
  std::vector<std::string> echecs;

 private:
  // With "montrer" in echecs, montrer() adds "montrer" to the journal and returns the error
  // "montrer failed"; a name not listed succeeds.
  cadriciel::Resultat<void> noter(const std::string& operation) {
    journal_.push_back(operation);
    for (const auto& e : echecs) {
      if (e == operation) return cadriciel::erreur(operation + " failed");
    }
    return {};
  }
  std::vector<std::string>& journal_;
  std::string etiquette_ = "main";
};

class ApplicationFactice final : public cadriciel::Application {
 public:
  // The window keeps a reference to journal, which is built first because it is declared above
  // fenetre_.
  ApplicationFactice() : fenetre_(std::make_unique<FenetreFactice>(journal)) {}

  const cadriciel::Contexte& contexte() const override { return contexte_; }
  cadriciel::Fenetre* fenetre(std::string_view etiquette) override {
    return avecFenetre && etiquette == "main" ? fenetre_.get() : nullptr;
  }
  std::vector<std::string> etiquettes() const override { return {"main"}; }
  cadriciel::Resultat<void> emettre(std::string_view evenement,
                                    const nlohmann::json& charge) override {
    journal.push_back("emettre " + std::string(evenement) + " " + charge.dump());
    if (emissionEnEchec) return cadriciel::erreur("no listener");
    return {};
  }
  void quitter(int code) override { journal.push_back("quitter " + std::to_string(code)); }
  // Runs the task at once on the calling thread, so its effects are visible when this returns.
  void surBouclePrincipale(std::function<void()> tache) override { tache(); }
  // The plugin dies with the call, since nothing takes it over; only its name remains, in the
  // journal.
  cadriciel::Resultat<void> ajouterGreffon(std::unique_ptr<cadriciel::Greffon> greffon) override {
    journal.push_back("greffon " + greffon->nom());
    if (greffonEnEchec) return cadriciel::erreur("cannot add plugin " + greffon->nom());
    return {};
  }
  cadriciel::Resultat<void> creerIconeBarre(cadriciel::DescriptionBarre description) override {
    journal.push_back("barre " + description.id);
    if (barreEnEchec) return cadriciel::erreur("cannot create the tray icon");
    // Reached only on success: after a failure barre keeps its former value.
    barre = std::move(description);
    return {};
  }
  const std::string& executable() const override { return executable_; }

  FenetreFactice& fenetreMain() { return *fenetre_; }

  std::vector<std::string> journal;
  bool avecFenetre = true;
  bool emissionEnEchec = false;
  bool greffonEnEchec = false;
  bool barreEnEchec = false;
  cadriciel::DescriptionBarre barre;
  cadriciel::Contexte contexte_;

 private:
  std::unique_ptr<FenetreFactice> fenetre_;
  std::string executable_ = "/usr/bin/tarvane";
};

}  // namespace essais
