#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "noyau/resultat.hpp"

namespace cadriciel::majauto {

// A minisign public key: its 8-byte identifier and its Ed25519 key.
struct ClePublique {
  std::array<std::uint8_t, 8> identifiant{};
  std::array<std::uint8_t, 32> cle{};
};

// A minisign signature in the prehashed form ("ED"): Ed25519 over the BLAKE2b-512 hash of
// the file, plus the global signature over the signature and the trusted comment.
struct Signature {
  std::array<std::uint8_t, 8> identifiant{};
  std::array<std::uint8_t, 64> signature{};
  std::string commentaire_fiable;
  std::array<std::uint8_t, 64> signature_globale{};
};

// From the text of a public key file (untrusted comment line, then the key in Base64).
Resultat<ClePublique> lire_cle_publique(std::string_view fichier);
// From the Base64 of such a file, as the self-update setting holds it.
Resultat<ClePublique> lire_cle_publique_base64(std::string_view base64);

// From the text of a .minisig file (four lines).
Resultat<Signature> lire_signature(std::string_view fichier);
// From the Base64 of such a file, as the release feed holds it.
Resultat<Signature> lire_signature_base64(std::string_view base64);

// Checks the signature of `donnees` with `cle`: the key identifier, the file signature and
// the global signature over the trusted comment. Says nothing about the comment's content.
Resultat<void> verifier(const ClePublique& cle, const Signature& signature,
                        std::span<const std::uint8_t> donnees);

}  // namespace cadriciel::majauto
