#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "noyau/resultat.hpp"

namespace cadriciel::majauto {

// This build's entry in the release feed's "platforms": "linux-x86_64", "linux-aarch64"...
std::string_view cible_plateforme();

// A newer version the feed offers for this platform.
struct Offre {
  std::string version;
  std::string notes;
  std::optional<std::string> date;
  std::string url;        // https address of the package
  std::string signature;  // Base64 of the package's .minisig file
};

// The trusted comment a package must be signed with: product, version and platform target,
// e.g. "tarvane 0.7.6 linux-x86_64". Ties the signed bytes to what the (unsigned) feed says.
std::string commentaire_attendu(std::string_view produit, std::string_view version,
                                std::string_view cible);

// Reads the feed: nothing when its version is not newer than `version_actuelle`, else this
// platform's entry (an error when there is none, or when it is malformed or not https).
Resultat<std::optional<Offre>> lire_flux(std::string_view json, std::string_view cible,
                                         std::string_view version_actuelle);

// Whether an address is an absolute https URL.
bool est_https(std::string_view adresse);

}  // namespace cadriciel::majauto
