// Where the program takes its permission table and its plugins from.
//
// These are defined by the library target `tarvane_raccords` when the permissions and
// plugins are built (desktop/shell/capabilities/ or desktop/cadriciel/extensions/ provide
// it); without it the shell links its interim definitions (raccords_provisoires.cpp):
// a policy that grants only event listen and unlisten to window "main" on the program's
// own pages, and no plugins.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "noyau/resultat.hpp"
#include "pont/acces.hpp"
#include "pont/greffon.hpp"

namespace tarvane::raccords {

/// The permission checker of window "main" (built on the start-up thread, with the context).
/// `origineLocale` is the origin of the program's own pages (cadriciel::origineLocale):
/// only they may be granted anything.
std::shared_ptr<const cadriciel::pont::ControleAcces> controleAcces(
    const std::string& origineLocale);

/// The relaunch plugin ("process") and the URL opener ("opener"), registered in this order
/// before the application is built. nullptr: not available in this build.
std::unique_ptr<cadriciel::Greffon> greffonRelance();
std::unique_ptr<cadriciel::Greffon> greffonOuvreur();

/// The framework's read-only application and window queries ("app", "window"), registered
/// after those two. Empty: not available in this build.
std::vector<std::unique_ptr<cadriciel::Greffon>> greffonsRequetes();

/// The self-update plugin ("updater") with the compiled-in feed and key, registered by the
/// setup hook. nullptr: not available in this build. An error stops the start-up.
cadriciel::Resultat<std::unique_ptr<cadriciel::Greffon>> greffonMiseAJour();

}  // namespace tarvane::raccords
