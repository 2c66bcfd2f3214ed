#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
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

 private:
  explicit DossierPrive(std::filesystem::path chemin) : chemin_(std::move(chemin)) {}
  std::filesystem::path chemin_;
};

// A file created in a private directory, written and read back through its open descriptor.
class FichierPrive {
 public:
  static Resultat<FichierPrive> creer(const DossierPrive& dossier, const char* nom);
  FichierPrive(FichierPrive&& autre) noexcept;
  FichierPrive& operator=(FichierPrive&&) = delete;
  ~FichierPrive();
  Resultat<void> ecrire(std::span<const std::uint8_t> octets);
  // Everything written so far, read from the same descriptor.
  Resultat<std::vector<std::uint8_t>> relire() const;

 private:
  explicit FichierPrive(int descripteur) : descripteur_(descripteur) {}
  int descripteur_ = -1;
};

// Whether the program at `executable` is a self-contained file this user may replace.
// An error (whose text holds "not supported") explains why not. With the application's
// `identifiant`, a program installed with its desktop files (`<prefix>/bin/<program>` beside
// `<prefix>/share/metainfo/<identifiant>.metainfo.xml`, as the package lays them out,
// wherever the tree is) is not replaced either.
Resultat<void> remplacable(const std::filesystem::path& executable,
                           std::string_view identifiant = {});

// Replaces `executable` with `octets`, atomically: a new file in the same directory with the
// same permissions, synced, then renamed over it. On any failure the executable is untouched.
Resultat<void> remplacer_executable(std::span<const std::uint8_t> octets,
                                    const std::filesystem::path& executable);

}  // namespace cadriciel::majauto
