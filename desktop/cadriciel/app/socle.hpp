// What the applications of both backends hold and do the same way, without a platform type:
// the context, the plugins and the setup hook, the bridge and the plugins' page scripts, the
// start of the loop, where pages come from and how the program's files are served. A backend
// derives from it and adds its window system, its loop and its tray.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "app/constructeur.hpp"
#include "app/demarrage.hpp"
#include "fichiers/service.hpp"
#include "pont/pont.hpp"

namespace cadriciel {

class SocleApplication : public Application, public ApplicationConstruite {
 public:
  // Application
  const Contexte& contexte() const final { return contexte_; }
  Resultat<void> emettre(std::string_view evenement, const nlohmann::json& charge) override;
  Resultat<void> ajouterGreffon(std::unique_ptr<Greffon> greffon) final;
  const std::string& executable() const final { return executable_; }

  pont::Pont& pont() { return pont_; }
  /// The page scripts of the plugins, installed in every page.
  const std::string& scriptsGreffons() const { return scriptsGreffons_; }
  /// The origin of the program's own pages (ORIGINE_PROGRAMME, or the development server's).
  std::string originePages() const { return origineLocale(contexte_.adresseDeveloppement); }
  /// The address a window opens: its page under the program's scheme, or in a development
  /// build the development address.
  std::string adresseDepart(const ConfigFenetre& config) const;
  /// Whether the web view may load a page from `adresse` (the program's origin only).
  bool adresseAdmise(std::string_view adresse) const;
  /// The answer to the web view's request for `adresse` under the program's scheme.
  fichiers::ReponseFichier servirFichier(std::string_view adresse) const;

 protected:
  SocleApplication(Contexte contexte, std::vector<std::unique_ptr<Greffon>> greffons,
                   Installation installation, NouveauLancement nouveauLancement);

  /// The context and the plugins are complete.
  Resultat<void> verifier() const;
  /// Registers every plugin's commands on the bridge and gathers their page scripts.
  Resultat<void> enregistrerGreffons();
  void noterExecutable(std::string chemin) { executable_ = std::move(chemin); }

  /// Runs the event loop through `tourner` until it ends and answers the exit code. On the
  /// loop's first turn: opens each window marked for start-up (`ouvrirFenetre`), then starts
  /// the plugins and runs the setup hook. A window that cannot be opened stops with
  /// "erreur au lancement de <product>: …" and a failed setup with "Failed to setup app: …";
  /// both end the loop with 101.
  int executerBoucle(std::function<void(EvenementExecution)> rappel,
                     const std::function<void()>& tourner);
  /// Opens the window `config` with its web view numbered `idVue`, and keeps it.
  virtual Resultat<void> ouvrirFenetre(const ConfigFenetre& config, std::uint32_t idVue) = 0;
  /// The program was started again in the same session: the shell's handler, if any.
  void relance();

  void notifier(EvenementExecution evenement) const {
    if (rappel_) rappel_(evenement);
  }

  Contexte contexte_;
  pont::Pont pont_;
  int code_ = 0;

 private:
  void demarrer();

  std::function<void(EvenementExecution)> rappel_;
  bool enCours_ = false;
  std::vector<std::unique_ptr<Greffon>> greffons_;
  Installation installation_;
  NouveauLancement nouveauLancement_;
  std::string executable_;
  std::string scriptsGreffons_;
  std::uint32_t prochaineVue_ = 1;
};

/// The base with the backend's own windows, looked up by label.
template <typename FenetreSysteme>
class SocleFenetres : public SocleApplication {
 public:
  Fenetre* fenetre(std::string_view etiquette) final {
    return fenetreOuverte(fenetres_, etiquette);
  }
  std::vector<std::string> etiquettes() const final { return etiquettesOuvertes(fenetres_); }

 protected:
  using SocleApplication::SocleApplication;

  std::vector<std::unique_ptr<FenetreSysteme>> fenetres_;
};

}  // namespace cadriciel
