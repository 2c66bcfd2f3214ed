// The running application, as the shell's hooks and the plugins see it. All of it is used
// on the main thread, except surBouclePrincipale, which any thread may call.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/barre.hpp"
#include "app/contexte.hpp"
#include "app/fenetre.hpp"
#include "noyau/resultat.hpp"
#include "pont/greffon.hpp"

namespace cadriciel {

class Application {
 public:
  virtual ~Application() = default;

  virtual const Contexte& contexte() const = 0;

  /// The window with this label, or nullptr.
  virtual Fenetre* fenetre(std::string_view etiquette) = 0;
  virtual std::vector<std::string> etiquettes() const = 0;

  /// Delivers a global event with a JSON payload to every listener of every page.
  virtual Resultat<void> emettre(std::string_view evenement, const nlohmann::json& charge) = 0;

  /// Ends the event loop; the process exits with `code`.
  virtual void quitter(int code) = 0;

  /// Runs `tache` on the main thread, soon. Thread-safe.
  virtual void surBouclePrincipale(std::function<void()> tache) = 0;

  /// Adds a plugin to the running application (registers its commands, then starts it).
  virtual Resultat<void> ajouterGreffon(std::unique_ptr<Greffon> greffon) = 0;

  /// Creates the tray icon; the application keeps it for the rest of its life.
  virtual Resultat<void> creerIconeBarre(DescriptionBarre description) = 0;

  /// Absolute path of the running executable, resolved once at start-up.
  virtual const std::string& executable() const = 0;

  /// Starts the program that takes this one's place (a relaunch): gives up being the
  /// session's one program, then runs `demarrer`, and takes the place back if that fails.
  /// The web data folder stays this process's until it ends; the new program waits for it.
  virtual Resultat<void> ceder(const std::function<Resultat<void>()>& demarrer) {
    return demarrer();
  }
};

}  // namespace cadriciel
