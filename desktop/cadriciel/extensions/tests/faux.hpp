// Stand-ins for the framework's running application and bridge call, to drive a plugin's
// commands directly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "pont/greffon.hpp"

namespace essai {

// A window with fixed answers; the maximised state is the one that changes, through
// basculerMaximisation.
class FausseFenetre final : public cadriciel::Fenetre {
 public:
  // The label FausseApplication matches against; it is also the calling window's name in
  // FauxAppel, so a query without a label finds this window.
  std::string etiquette_ = "main";
  bool maximisee_ = false;
  const std::string& etiquette() const override { return etiquette_; }
  cadriciel::Resultat<void> montrer() override { return {}; }
  cadriciel::Resultat<void> demineuriser() override { return {}; }
  cadriciel::Resultat<void> focaliser() override { return {}; }
  cadriciel::Resultat<void> basculerMaximisation() override {
    // Flipped for real, so a test can toggle and then see is_maximized change from false to true.
    maximisee_ = !maximisee_;
    return {};
  }
  std::string titre() const override { return "Tarvane"; }
  bool visible() const override { return true; }
  bool minimisee() const override { return false; }
  bool maximisee() const override { return maximisee_; }
  bool pleinEcran() const override { return false; }
  bool focalisee() const override { return true; }
  bool redimensionnable() const override { return true; }
  bool decoree() const override { return true; }
  cadriciel::Dimensions tailleInterieure() const override { return {1100, 760}; }
  // 30 more in height than the inner size, so that an answer mixing up the two can be told apart.
  cadriciel::Dimensions tailleExterieure() const override { return {1100, 790}; }
  cadriciel::Position positionExterieure() const override { return {10, 20}; }
  double facteurEchelle() const override { return 1.0; }
};

// An application with one window and no event loop. It records what a plugin asks of it, such as
// the exit code and the names of added plugins, for the test to read afterwards.
class FausseApplication final : public cadriciel::Application {
 public:
  cadriciel::Contexte contexte_;
  FausseFenetre fenetre_;
  // Empty until quitter is called, which tells "did not quit" apart from "quit with 0".
  std::optional<int> code_;
  std::mutex verrou_fin_;
  std::condition_variable fin_;
  std::string executable_ = "/proc/self/exe";
  std::vector<std::string> greffons_ajoutes_;

  const cadriciel::Contexte& contexte() const override { return contexte_; }
  // The pointer refers to the member, so the application keeps ownership; any other label gives
  // null.
  cadriciel::Fenetre* fenetre(std::string_view etiquette) override {
    return etiquette == fenetre_.etiquette_ ? &fenetre_ : nullptr;
  }
  std::vector<std::string> etiquettes() const override { return {fenetre_.etiquette_}; }
  cadriciel::Resultat<void> emettre(std::string_view, const nlohmann::json&) override { return {}; }
  // Only records the code and wakes a waiter: the test process goes on running.
  void quitter(int code) override {
    std::lock_guard garde(verrou_fin_);
    code_ = code;
    fin_.notify_all();
  }
  // The exit code asked for (from any thread), waiting up to `delai` for it.
  std::optional<int> attendreFin(std::chrono::milliseconds delai) {
    std::unique_lock garde(verrou_fin_);
    // Returns at once if the code is already there, since the condition is tested before waiting.
    // After the delay the result is still empty.
    fin_.wait_for(garde, delai, [this] { return code_.has_value(); });
    return code_;
  }
  // Runs the task immediately on the calling thread, as there is no main loop to post it to.
  void surBouclePrincipale(std::function<void()> tache) override { tache(); }
  cadriciel::Resultat<void> ajouterGreffon(std::unique_ptr<cadriciel::Greffon> g) override {
    // Only the name is kept; the plugin itself is destroyed on return, without its commands being
    // registered.
    greffons_ajoutes_.push_back(g->nom());
    return {};
  }
  cadriciel::Resultat<void> creerIconeBarre(cadriciel::DescriptionBarre) override { return {}; }
  const std::string& executable() const override { return executable_; }
  // Whether the session's place is given up, as it is while `ceder` starts a program.
  bool cede_ = false;
  cadriciel::Resultat<void> ceder(
      const std::function<cadriciel::Resultat<void>()>& demarrer) override {
    // Raised just around the call, so a starter that reads cede_ can prove it ran inside ceder.
    // The starter's result, failure included, is returned unchanged.
    cede_ = true;
    auto r = demarrer();
    cede_ = false;
    return r;
  }
};

// One answer, awaited from any thread.
struct Resultat {
  // Guards valeur, which may be set by one thread while another waits for it.
  std::mutex verrou;
  std::condition_variable signal;
  std::optional<std::pair<bool, std::string>> valeur;

  // Makes the answer object a command receives: its callback stores the success flag and the body
  // here, then wakes attendre.
  cadriciel::pont::Reponse reponse() {
    return cadriciel::pont::Reponse([this](bool ok, std::string corps) {
      std::lock_guard garde(verrou);
      valeur = {ok, std::move(corps)};
      // Signalled with the lock held, so the waiter cannot return and destroy this object during
      // the call.
      signal.notify_all();
    });
  }
  std::pair<bool, std::string> attendre() {
    std::unique_lock garde(verrou);
    // A command that never answers makes the test fail after 30 seconds with "no answer in time"
    // instead of hanging it.
    signal.wait_for(garde, std::chrono::seconds(30), [&] { return valeur.has_value(); });
    return valeur.value_or(std::pair{false, std::string("no answer in time")});
  }
};

// A bridge call from the fake window. It holds the resources and channel messages of successive
// commands, so a handle given by one command can be used by the next.
class FauxAppel final : public cadriciel::pont::ContexteAppel {
 public:
  explicit FauxAppel(FausseApplication& application) : application_(application) {}
  cadriciel::pont::Appelant appelant_{"main", "tarvane://localhost", true};
  std::map<std::uint32_t, std::shared_ptr<cadriciel::pont::Ressource>> ressources_;
  // Guards messages_, as a channel may be written to from another thread; a test takes it too
  // before reading them.
  std::mutex verrou_messages_;
  std::vector<std::pair<std::uint64_t, nlohmann::json>> messages_;

  const cadriciel::pont::Appelant& appelant() const override { return appelant_; }
  cadriciel::Application& application() override { return application_; }
  cadriciel::Resultat<cadriciel::pont::Canal> canal(const nlohmann::json& valeur) override {
    // Just this one text is accepted as a channel, so a test can also exercise the refusal.
    if (valeur != "__CANAL__:1") return cadriciel::erreur("not a channel");
    return cadriciel::pont::Canal(1, [this](std::uint32_t, std::uint64_t index, std::string m) {
      std::lock_guard garde(verrou_messages_);
      // Each message is parsed back to JSON and kept with its index, in order of arrival.
      messages_.emplace_back(index, nlohmann::json::parse(m));
    });
  }
  std::uint32_t ajouterRessource(std::shared_ptr<cadriciel::pont::Ressource> r) override {
    // Handles start at 1, and no method here removes an entry, so the size plus one is a new
    // number: the third resource gets 3.
    const auto rid = static_cast<std::uint32_t>(ressources_.size() + 1);
    ressources_[rid] = std::move(r);
    return rid;
  }
  std::shared_ptr<cadriciel::pont::Ressource> ressource(std::uint32_t rid) override {
    const auto r = ressources_.find(rid);
    // An unknown handle gives null, which the plugin has to turn into an error.
    return r == ressources_.end() ? nullptr : r->second;
  }

 private:
  FausseApplication& application_;
};

// Keeps commands by their bare name, without the "plugin:" prefix, and lets a test call them with
// no permission check in between.
class FauxRegistre final : public cadriciel::pont::RegistreCommandes {
 public:
  std::map<std::string, cadriciel::pont::Commande, std::less<>> commandes_;
  cadriciel::Resultat<void> ajouter(std::string_view nom, cadriciel::pont::Commande c) override {
    // emplace leaves the first command in place when a name comes twice, and the duplicate is
    // reported as an error.
    if (!commandes_.emplace(std::string(nom), std::move(c)).second)
      return cadriciel::erreur("twice: " + std::string(nom));
    return {};
  }
  // Runs a command and waits for its answer.
  std::pair<bool, std::string> appeler(FauxAppel& appel, const std::string& nom,
                                       const nlohmann::json& args = nlohmann::json::object()) {
    const auto c = commandes_.find(nom);
    // An unregistered name gives a failed answer, not a crash, so its text shows up in the test's
    // output.
    if (c == commandes_.end()) return {false, "unregistered " + nom};
    Resultat resultat;
    // The command starts on this thread but may answer from another, hence the wait.
    c->second(appel, args, resultat.reponse());
    return resultat.attendre();
  }
};

}  // namespace essai
