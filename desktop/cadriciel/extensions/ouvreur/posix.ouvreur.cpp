/*
 * Hands an address that adresse_ouvrable accepts to GIO's default handler for its scheme, and
 * turns a refusal or GIO's error into a failed Resultat.
 */
#include <gio/gio.h>

#include "glib/gobjet.hpp"
#include "ouvreur/lanceur.hpp"

namespace cadriciel::ouvreur {

Resultat<void> lancer_par_defaut(const std::string& adresse) {
  if (!adresse_ouvrable(adresse)) return erreur("not an address to open: " + adresse);
  glib::ErreurG cause;
  if (!g_app_info_launch_default_for_uri(adresse.c_str(), nullptr, cause.sortie()))
    return erreur("cannot open " + adresse + ": " + cause.message());
  return {};
}

}  // namespace cadriciel::ouvreur
