/*
 * Finds the running program through Linux's /proc/self/exe link, and starts a program through
 * GLib, whose error text goes into the failed result.
 */
#include <glib.h>

#include "glib/gobjet.hpp"
#include "relance/relance.hpp"

namespace cadriciel::relance {

Resultat<std::filesystem::path> executable_courant() {
  std::error_code erreur_systeme;
  // The overload with an error code reports a failure instead of throwing.
  auto chemin = std::filesystem::read_symlink("/proc/self/exe", erreur_systeme);
  if (erreur_systeme || !chemin.is_absolute())
    return erreur("cannot find the running program: " + erreur_systeme.message());
  return chemin;
}

Resultat<void> demarrer_programme(const std::filesystem::path& executable) {
  const std::string chemin = executable.string();
  // The list must end with a null pointer, and chemin must stay alive during the call because argv
  // points into it.
  char* argv[] = {const_cast<char*>(chemin.c_str()), nullptr};
  glib::ErreurG cause;
  // No search path, no shell: exactly this file. The child outlives us.
  if (!g_spawn_async(nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_STDIN_FROM_DEV_NULL),
                     nullptr, nullptr, nullptr, cause.sortie()))
    return erreur("cannot restart " + chemin + ": " + cause.message());
  return {};
}

}  // namespace cadriciel::relance
