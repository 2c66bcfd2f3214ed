/*
 * Parses minisign keys and signatures and checks data against them with libsodium. The Base64
 * entry points undo one outer layer and pass the resulting text to the line-based parsers, which
 * check line count, prefixes and exact decoded lengths before copying fixed-size fields.
 * Verification can therefore take those fields at full length; it compares identifiers, then
 * checks the signature over the hash, then the one that covers the comment.
 */
#include "majauto/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace cadriciel::majauto {
namespace {

bool sodium_pret() {
  // The static is initialised once, even with several threads calling, and the outcome is kept: a
  // failed start is not retried. sodium_init returns 1 when the library was already started, which
  // counts as success.
  static const bool pret = sodium_init() >= 0;
  return pret;
}

std::optional<std::vector<std::uint8_t>> base64(std::string_view texte) {
  if (!sodium_pret()) return std::nullopt;
  // Room for every full group of four characters plus a partial one: 56 characters give 45 bytes
  // of space for the 42 decoded. The vector is cut to the real length afterwards.
  std::vector<std::uint8_t> octets(texte.size() / 4 * 3 + 3);
  std::size_t longueur = 0;
  const char* fin = nullptr;
  // With an end pointer supplied, libsodium accepts trailing characters and only reports where it
  // stopped, so the comparison with the end of the text is what rejects them. No character is
  // ignored, not even a newline.
  if (sodium_base642bin(octets.data(), octets.size(), texte.data(), texte.size(), nullptr,
                        &longueur, &fin, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      fin != texte.data() + texte.size())
    return std::nullopt;
  octets.resize(longueur);
  return octets;
}

// Splits at "\n" (a "\r" before it dropped); a final newline ends the last line.
std::vector<std::string_view> lignes(std::string_view texte) {
  std::vector<std::string_view> resultat;
  while (!texte.empty()) {
    // "a\r\nb\n" gives "a" and "b", and an empty text gives no line. The views point into the
    // caller's text, which must outlive them.
    const auto fin = texte.find('\n');
    auto ligne = texte.substr(0, fin);
    if (ligne.ends_with('\r')) ligne.remove_suffix(1);
    resultat.push_back(ligne);
    if (fin == std::string_view::npos) break;
    texte.remove_prefix(fin + 1);
  }
  return resultat;
}

constexpr std::string_view kNonFiable = "untrusted comment:";
constexpr std::string_view kFiable = "trusted comment: ";

std::optional<std::string> texte_base64(std::string_view base64_fichier) {
  const auto octets = base64(base64_fichier);
  if (!octets) return std::nullopt;
  return std::string(octets->begin(), octets->end());
}

}  // namespace

Resultat<ClePublique> lire_cle_publique(std::string_view fichier) {
  const auto l = lignes(fichier);
  if (l.size() != 2 || !l[0].starts_with(kNonFiable))
    return erreur("the update public key is not a minisign public key");
  const auto octets = base64(l[1]);
  // 42 bytes are 2 for the algorithm, 8 for the identifier and 32 for the key, which fixes the
  // offsets 2 and 10 used below.
  if (!octets || octets->size() != 42 || (*octets)[0] != 'E' || (*octets)[1] != 'd')
    return erreur("the update public key is not a minisign Ed25519 key");
  ClePublique cle;
  std::copy_n(octets->begin() + 2, 8, cle.identifiant.begin());
  std::copy_n(octets->begin() + 10, 32, cle.cle.begin());
  return cle;
}

Resultat<ClePublique> lire_cle_publique_base64(std::string_view texte) {
  const auto fichier = texte_base64(texte);
  if (!fichier) return erreur("the update public key is not valid Base64");
  return lire_cle_publique(*fichier);
}

Resultat<Signature> lire_signature(std::string_view fichier) {
  const auto l = lignes(fichier);
  if (l.size() != 4 || !l[0].starts_with(kNonFiable) || !l[2].starts_with(kFiable))
    return erreur("the package signature is not a minisign signature");
  const auto signature = base64(l[1]);
  // 2 bytes of algorithm, 8 of identifier and 64 of signature make 74.
  if (!signature || signature->size() != 74)
    return erreur("the package signature is not a minisign signature");
  // The case of the second letter matters: a signature marked "Ed" covers the file itself instead
  // of its hash, and is refused.
  if ((*signature)[0] != 'E' || (*signature)[1] != 'D')
    return erreur("the package signature does not use the prehashed algorithm");
  const auto globale = base64(l[3]);
  if (!globale || globale->size() != 64)
    return erreur("the package signature has no valid global signature");
  Signature resultat;
  std::copy_n(signature->begin() + 2, 8, resultat.identifiant.begin());
  std::copy_n(signature->begin() + 10, 64, resultat.signature.begin());
  // The prefix, with its final space, is left out because the global signature covers only the
  // text after it.
  resultat.commentaire_fiable = std::string(l[2].substr(kFiable.size()));
  std::copy_n(globale->begin(), 64, resultat.signature_globale.begin());
  return resultat;
}

Resultat<Signature> lire_signature_base64(std::string_view texte) {
  const auto fichier = texte_base64(texte);
  if (!fichier) return erreur("the package signature is not valid Base64");
  return lire_signature(*fichier);
}

Resultat<void> verifier(const ClePublique& cle, const Signature& signature,
                        std::span<const std::uint8_t> donnees) {
  if (!sodium_pret()) return erreur("the signature library failed to start");
  // The identifier is not proof of anything; comparing it first gives a clearer error than a
  // failed signature would.
  if (signature.identifiant != cle.identifiant)
    return erreur("the package was signed with another key");
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> empreinte{};
  static_assert(crypto_generichash_BYTES_MAX == 64);
  // An unkeyed hash. The output length is an input to BLAKE2b, so a shorter digest would not be a
  // prefix of this one and no signature would match.
  if (crypto_generichash(empreinte.data(), empreinte.size(), donnees.data(), donnees.size(),
                         nullptr, 0) != 0)
    return erreur("the package could not be hashed");
  if (crypto_sign_verify_detached(signature.signature.data(), empreinte.data(), empreinte.size(),
                                  cle.cle.data()) != 0)
    return erreur("the package signature does not match");
  // The signed message is the 64 signature bytes followed directly by the comment, so a comment of
  // 20 characters gives 84 bytes. This binds the comment to this very file signature.
  std::vector<std::uint8_t> globale(signature.signature.begin(), signature.signature.end());
  globale.insert(globale.end(), signature.commentaire_fiable.begin(),
                 signature.commentaire_fiable.end());
  if (crypto_sign_verify_detached(signature.signature_globale.data(), globale.data(),
                                  globale.size(), cle.cle.data()) != 0)
    return erreur("the trusted comment of the package signature does not match");
  return {};
}

}  // namespace cadriciel::majauto
