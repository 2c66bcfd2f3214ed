// The page-to-native bridge, platform-free: reads a request, checks it with the access
// control, runs the command, and keeps the event listeners, channels and resources of each
// page. The backend feeds it the requests of the `ipc:` scheme and carries its answers.
//
// Built-in commands: plugin:event|listen {evenement, cible?, canal} -> listener id;
// plugin:event|unlisten {evenement, id}; plugin:event|emit {evenement, charge?};
// plugin:event|emit_to {cible, evenement, charge?}; plugin:resources|close {rid}.
// A listener receives {"event": name, "payload": value, "id": listener id} on its channel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/resultat.hpp"
#include "pont/acces.hpp"
#include "pont/greffon.hpp"

namespace cadriciel::pont {

/// One web view as the bridge knows it.
struct Vue {
  std::uint32_t id = 0;
  std::string fenetre;
  /// The key injected into the top frame of its current page.
  std::string cle;
  /// Carries channel messages to its current page (any thread).
  Canal::Transport transport;
};

/// Event names: letters, digits, "-", "/", ":" and "_".
bool nomEvenementValide(std::string_view nom);

class Pont {
 public:
  explicit Pont(std::shared_ptr<const ControleAcces> acces);
  ~Pont();
  Pont(const Pont&) = delete;
  Pont& operator=(const Pont&) = delete;

  /// Where plugin `greffon` registers its commands.
  std::unique_ptr<RegistreCommandes> registre(std::string greffon);

  /// Handles one request body sent by `vue` from a frame of origin `origine`.
  void traiter(Application& application, const Vue& vue, std::string_view origine,
               std::string_view corps, Reponse reponse);

  /// Delivers an event to every listener (or, with `cible`, to the listeners of that
  /// window and those that asked for that target).
  Resultat<void> emettre(std::string_view evenement, const nlohmann::json& charge,
                         std::optional<std::string_view> cible = std::nullopt);

  /// The page of `vue` went away: its listeners, channels and resources are dropped.
  void oublierPage(std::uint32_t vue);

  std::size_t nombreEcouteurs() const { return ecouteurs_.size(); }

 private:
  class Registre;
  class Appel;
  struct Ecouteur {
    std::uint32_t id;
    std::string evenement;
    std::optional<std::string> cible;
    std::uint32_t vue;
    std::string fenetre;
    Canal canal;
  };

  void commandesIntegrees();
  Resultat<Canal> canal(const Vue& vue, const nlohmann::json& valeur);

  std::shared_ptr<const ControleAcces> acces_;
  std::map<std::string, Commande, std::less<>> commandes_;
  std::vector<Ecouteur> ecouteurs_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Canal> canaux_;
  std::map<std::uint32_t, std::map<std::uint32_t, std::shared_ptr<Ressource>>> ressources_;
  std::uint32_t prochainEcouteur_ = 1;
  std::uint32_t prochaineRessource_ = 1;
};

}  // namespace cadriciel::pont
