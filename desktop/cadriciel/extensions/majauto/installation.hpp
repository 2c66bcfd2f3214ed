#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/resultat.hpp"

namespace cadriciel::majauto {

// A directory only its user may enter, removed with everything in it on destruction.
class DossierPrive {
 public:
  static Resultat<DossierPrive> creer();
  DossierPrive(DossierPrive&& autre) noexcept;
  DossierPrive& operator=(DossierPrive&&) = delete;
  ~DossierPrive();
  const std::filesystem::path& chemin() const { return chemin_; }
  // Keeps the directory and what it holds after this object is gone.
  void garder() { chemin_.clear(); }

 private:
  explicit DossierPrive(std::filesystem::path chemin) : chemin_(std::move(chemin)) {}
  std::filesystem::path chemin_;
};

// A file created in a private directory, written and read back through its open handle.
class FichierPrive {
 public:
  static Resultat<FichierPrive> creer(const DossierPrive& dossier, const char* nom);
  FichierPrive(FichierPrive&& autre) noexcept;
  FichierPrive& operator=(FichierPrive&&) = delete;
  ~FichierPrive();
  Resultat<void> ecrire(std::span<const std::uint8_t> octets);
  // Everything written so far, read from the same handle.
  Resultat<std::vector<std::uint8_t>> relire() const;

 private:
  struct Poignee;
  explicit FichierPrive(std::unique_ptr<Poignee> poignee);
  std::unique_ptr<Poignee> poignee_;
};

// What the program does once an update is installed.
enum class Suite {
  relancer,  // the program was replaced in place: the page starts it again
  quitter,   // an installer was started: the program ends at once with code 0, and the
             // installer puts the new version in place
};

// Whether this installation of the program at `executable` can be updated at all. An error
// (whose text holds "not supported") explains why not. On Linux it must be a self-contained
// file this user may replace: with the application's `identifiant`, a program installed with
// its desktop files (`<prefix>/bin/<program>` beside
// `<prefix>/share/metainfo/<identifiant>.metainfo.xml`, as the package lays them out,
// wherever the tree is) is not replaced either. On Windows the installer does the work.
Resultat<void> remplacable(const std::filesystem::path& executable,
                           std::string_view identifiant = {});

// Installs the verified `octets` of version `version`, the way this platform does
// (posix.installation.cpp: replaces `executable` in place; win32.installation.cpp: starts the
// installer in passive mode).
Resultat<Suite> installer_paquet(std::span<const std::uint8_t> octets, std::string_view version,
                                 const std::filesystem::path& executable);

// Replaces `executable` with `octets`, atomically: a new file in the same directory with the
// same permissions, synced, then renamed over it. On any failure the executable is untouched.
// Not on Windows.
Resultat<void> remplacer_executable(std::span<const std::uint8_t> octets,
                                    const std::filesystem::path& executable);

// The two kinds of Windows installer a package may be, told apart by their first bytes.
enum class GenreInstallateur {
  msi,        // a Windows Installer package (a compound file), run by msiexec
  programme,  // an installer program (a PE executable)
};
Resultat<GenreInstallateur> genre_installateur(std::span<const std::uint8_t> octets);

// The file name the installer of `version` is saved under before it runs.
std::string nom_installateur(GenreInstallateur genre, std::string_view version);

// The command that runs the installer saved at `fichier` in passive mode (its progress shown,
// no question asked): msiexec's "/i <package> /passive", or the program's own "/passive".
// The first element is the program to start; `msiexec` is the system's.
std::vector<std::wstring> commande_installateur(GenreInstallateur genre,
                                                const std::filesystem::path& fichier,
                                                const std::filesystem::path& msiexec);

// A Windows command line whose arguments the program reads back exactly as given (those with
// a space or a quote quoted, inner quotes and the backslashes before them escaped).
std::wstring ligne_de_commande(const std::vector<std::wstring>& arguments);

}  // namespace cadriciel::majauto
