#pragma once

#include <string>
#include <string_view>

#include "noyau/resultat.hpp"

namespace cadriciel::ouvreur {

// Whether an address is one the opener hands to the system at all, whatever the scope says:
// an absolute address as the shared reader (noyau/adresse.hpp) reads it, with the scheme
// http, https, mailto or tel in any case; http and https with a host, mailto and tel with
// none. Never a path or a program.
bool adresse_ouvrable(std::string_view adresse);

// The system's default-handler launch, for an address `adresse_ouvrable` admits
// (posix.ouvreur.cpp: GIO; win32.ouvreur.cpp: ShellExecuteExW).
Resultat<void> lancer_par_defaut(const std::string& adresse);

}  // namespace cadriciel::ouvreur
