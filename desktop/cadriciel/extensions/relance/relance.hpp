#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "noyau/resultat.hpp"
#include "pont/greffon.hpp"

namespace cadriciel::relance {

// The running executable's path, read once (from /proc/self/exe, or GetModuleFileNameW on
// Windows). After the file has been replaced, the same path starts the new program.
Resultat<std::filesystem::path> executable_courant();

// Starts `executable` with no argument, detached from this process (posix.relance.cpp,
// win32.relance.cpp).
Resultat<void> demarrer_programme(const std::filesystem::path& executable);

// The relaunch plugin ("process"): `restart` starts the program again from the path resolved
// when the plugin was made, then ends this one with code 0; `exit` {code} ends it. Neither
// path nor program comes from the page or the environment.
class GreffonRelance final : public Greffon {
 public:
  using Demarreur = std::function<Resultat<void>(const std::filesystem::path&)>;

  explicit GreffonRelance(std::filesystem::path executable,
                          Demarreur demarreur = demarrer_programme);

  std::string nom() const override { return "process"; }
  Resultat<void> enregistrer(pont::RegistreCommandes& registre) override;

 private:
  std::filesystem::path executable_;
  Demarreur demarreur_;
};

}  // namespace cadriciel::relance
