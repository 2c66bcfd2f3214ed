// Plugins and the commands they offer the page through the bridge.
//
// A plugin (Greffon) has a name and registers its commands on a RegistreCommandes; a command
// named "restart" of the plugin "process" is invoked by the page as "plugin:process|restart".
// The bridge checks every call with the ControleAcces of the context first (acces.hpp).
//
// A command runs on the main thread. It answers through its Reponse, at once or later and
// from any thread (the answer is carried back to the main thread). Streamed messages go to
// the page through a Canal that the page passed in the arguments; long-lived native objects
// the page holds by number are Ressource handles (closed by "plugin:resources|close").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "noyau/resultat.hpp"
#include "pont/acces.hpp"

namespace cadriciel {
class Application;
}

namespace cadriciel::pont {

/// The one answer to a bridge call. Move-only; callable from any thread. Only the first
/// answer counts; a Reponse destroyed without an answer rejects the call ("no answer").
class Reponse {
 public:
  /// How the bridge delivers the answer: ok flag and the reply body (JSON text when ok,
  /// the error text otherwise). Called at most once, on any thread.
  using Livraison = std::function<void(bool ok, std::string corps)>;

  explicit Reponse(Livraison livraison);
  Reponse(Reponse&&) noexcept;
  Reponse& operator=(Reponse&&) noexcept;
  Reponse(const Reponse&) = delete;
  Reponse& operator=(const Reponse&) = delete;
  ~Reponse();

  void reussir(const nlohmann::json& valeur = nullptr);
  void echouer(std::string_view message);
  bool donnee() const;

 private:
  struct Etat;
  std::shared_ptr<Etat> etat_;
};

/// A callback channel of the page. Copyable; `envoyer` may be called from any thread and
/// the page receives the messages in the order they were sent.
class Canal {
 public:
  /// How a message reaches the page: channel id, message index, message as JSON text.
  using Transport = std::function<void(std::uint32_t canal, std::uint64_t index, std::string)>;

  Canal(std::uint32_t id, Transport transport);
  std::uint32_t id() const { return id_; }
  void envoyer(const nlohmann::json& message) const;

 private:
  std::uint32_t id_;
  struct Etat;
  std::shared_ptr<Etat> etat_;
};

/// A native object the page refers to by its resource id (rid).
class Ressource {
 public:
  virtual ~Ressource() = default;
};

/// What a command sees of its call. Valid only while the command function runs.
class ContexteAppel {
 public:
  virtual ~ContexteAppel() = default;
  virtual const Appelant& appelant() const = 0;
  virtual Application& application() = 0;
  /// The channel the page passed as `valeur` (a Canal serialises as "__CANAL__:<id>").
  virtual Resultat<Canal> canal(const nlohmann::json& valeur) = 0;
  /// Resources belong to the calling web view and die with its page.
  virtual std::uint32_t ajouterRessource(std::shared_ptr<Ressource> ressource) = 0;
  virtual std::shared_ptr<Ressource> ressource(std::uint32_t rid) = 0;
};

/// A command: its context, the call's arguments (a JSON object, possibly empty), its answer.
using Commande =
    std::function<void(ContexteAppel& appel, const nlohmann::json& args, Reponse reponse)>;

/// Where a plugin registers its commands.
class RegistreCommandes {
 public:
  virtual ~RegistreCommandes() = default;
  /// Registers "plugin:<plugin name>|<nom>". Fails on an empty or duplicate name, or a
  /// name holding "|" or ":".
  virtual Resultat<void> ajouter(std::string_view nom, Commande commande) = 0;
};

}  // namespace cadriciel::pont

namespace cadriciel {

/// A plugin. Registered on the Constructeur (in order) before the application is built, or
/// from the setup hook with Application::ajouterGreffon.
class Greffon {
 public:
  virtual ~Greffon() = default;
  /// The plugin's name in command keys ("process", "opener", "updater").
  virtual std::string nom() const = 0;
  /// Registers the plugin's commands. Called once, when the plugin is added.
  virtual Resultat<void> enregistrer(pont::RegistreCommandes& registre) = 0;
  /// Script installed at document start in the top frame of every page the program
  /// serves, after the desktop global exists. Empty: none.
  virtual std::string scriptPage() const { return {}; }
  /// Called once on the main thread when the plugin joins a running application (after
  /// its windows exist). An error stops the program's start-up.
  virtual Resultat<void> demarrer(Application& application) {
    (void)application;
    return {};
  }
};

}  // namespace cadriciel
