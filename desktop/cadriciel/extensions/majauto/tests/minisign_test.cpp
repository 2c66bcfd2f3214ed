// Signatures and keys made by Debian's minisign, checked by our verifier.
#include "majauto/minisign.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "glib/gobjet.hpp"
#include "outils_essai.hpp"

namespace cadriciel::majauto {
namespace {

// Both key pairs are made once, in a directory created before them and released after them.
// `autres_` is a valid pair that did not sign anything here, so its refusal is due to the key and
// not to its form.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dossier_ = std::make_unique<essai::DossierEssai>();
    cles_ = std::make_unique<essai::PaireCles>(essai::creer_cles(dossier_->chemin(), "bonne"));
    autres_ = std::make_unique<essai::PaireCles>(essai::creer_cles(dossier_->chemin(), "autre"));
  }
  static void TearDownTestSuite() {
    autres_.reset();
    cles_.reset();
    dossier_.reset();
  }

  std::vector<std::uint8_t> octets(const std::string& texte) {
    return {texte.begin(), texte.end()};
  }
  // Writes to the same path at each call, so a file has to be signed before the next call replaces
  // it.
  std::string paquet(const std::string& contenu) {
    const auto chemin = dossier_->chemin() / "paquet";
    essai::ecrire_fichier(chemin, contenu);
    return chemin.string();
  }
  ClePublique cle(const essai::PaireCles& paire) {
    auto c = lire_cle_publique_base64(paire.publique_base64());
    EXPECT_TRUE(c.ok()) << c.erreur().message;
    // After a failure the test goes on with an empty key instead of reading a value that is not
    // there.
    return c.ok() ? c.valeur() : ClePublique{};
  }

  static inline std::unique_ptr<essai::DossierEssai> dossier_;
  static inline std::unique_ptr<essai::PaireCles> cles_;
  static inline std::unique_ptr<essai::PaireCles> autres_;
};

TEST_F(Minisign, PublicKeySettingIs152Base64Characters) {
  // 152 characters are 38 groups of four, so 112 to 114 bytes. A minisign key alone is 42 bytes,
  // or 56 characters: the setting encodes the whole key file with its comment line.
  EXPECT_EQ(cles_->publique_base64().size(), 152u);
}

TEST_F(Minisign, AcceptsAGoodSignatureAndReadsItsTrustedComment) {
  const std::string contenu = "programme version 0.7.6\n";
  auto signature =
      lire_signature(essai::signer(*cles_, paquet(contenu), "tarvane 0.7.6 linux-x86_64"));
  ASSERT_TRUE(signature.ok()) << signature.erreur().message;
  EXPECT_EQ(signature.valeur().commentaire_fiable, "tarvane 0.7.6 linux-x86_64");
  EXPECT_TRUE(verifier(cle(*cles_), signature.valeur(), octets(contenu)).ok());
}

TEST_F(Minisign, RefusesTamperedBytesWrongKeyAndEditedComment) {
  const std::string contenu = "programme version 0.7.6\n";
  const auto texte = essai::signer(*cles_, paquet(contenu), "tarvane 0.7.6 linux-x86_64");
  auto signature = lire_signature(texte);
  ASSERT_TRUE(signature.ok());

  std::string altere = contenu;
  // Flips one bit and keeps the length, turning 'g' into 'f'. The next two checks cover added
  // bytes and an empty content.
  altere[3] ^= 1;
  EXPECT_FALSE(verifier(cle(*cles_), signature.valeur(), octets(altere)).ok());
  EXPECT_FALSE(verifier(cle(*cles_), signature.valeur(), octets(contenu + "x")).ok());
  EXPECT_FALSE(verifier(cle(*cles_), signature.valeur(), {}).ok());

  // The key identifiers are compared as well as the signature, which lets the message say that
  // another key was used.
  const auto mauvaise = verifier(cle(*autres_), signature.valeur(), octets(contenu));
  ASSERT_FALSE(mauvaise.ok());
  EXPECT_NE(mauvaise.erreur().message.find("another key"), std::string::npos);

  // Same key id, other key: the signature itself must fail.
  auto usurpee = cle(*autres_);
  // With the signer's identifier the other key passes that comparison, so only the signature check
  // can refuse it.
  usurpee.identifiant = cle(*cles_).identifiant;
  EXPECT_FALSE(verifier(usurpee, signature.valeur(), octets(contenu)).ok());

  // The trusted comment rewritten in the file: the global signature no longer matches.
  std::string edite = texte;
  const auto position = edite.find("0.7.6 linux");
  // `replace` would throw if the text were not found, so the position is asserted first.
  ASSERT_NE(position, std::string::npos);
  edite.replace(position, 5, "0.9.0");
  // Reading accepts the edited text and returns its comment as written. Only `verifier` proves the
  // comment, so it must not be relied on before that call.
  auto signature_editee = lire_signature(edite);
  ASSERT_TRUE(signature_editee.ok());
  EXPECT_EQ(signature_editee.valeur().commentaire_fiable, "tarvane 0.9.0 linux-x86_64");
  const auto r = verifier(cle(*cles_), signature_editee.valeur(), octets(contenu));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.erreur().message.find("trusted comment"), std::string::npos);
}

TEST_F(Minisign, RefusesMalformedSignaturesAndKeys) {
  const std::string contenu = "x";
  const auto texte = essai::signer(*cles_, paquet(contenu), "tarvane 0.7.6 linux-x86_64");
  std::vector<std::string> lignes;
  std::istringstream flot(texte);
  for (std::string l; std::getline(flot, l);) lignes.push_back(l);
  // In order: untrusted comment, signature, trusted comment, global signature. The damaged texts
  // below are built from these by index.
  ASSERT_EQ(lignes.size(), 4u);

  // The legacy, non-prehashed algorithm id "Ed" in place of "ED".
  auto brute = lire_signature(texte).valeur();
  std::string ligne_ed = lignes[1];
  gsize n = 0;
  const glib::Possede<guchar, g_free> decode(g_base64_decode(ligne_ed.c_str(), &n));
  // The decoded line begins with the two-letter algorithm id, and this changes its second letter.
  // The other bytes and the length stay the same, so the id alone causes the refusal.
  decode.get()[1] = 'd';
  const glib::TexteG recode(g_base64_encode(decode.get(), n));
  const std::string ancien =
      lignes[0] + "\n" + recode.get() + "\n" + lignes[2] + "\n" + lignes[3] + "\n";
  EXPECT_FALSE(lire_signature(ancien).ok());

  // In turn: empty, free text, cut after the signature, last two lines swapped, and a stray
  // character after the signature's base64.
  for (const std::string& faux :
       {std::string(), std::string("n'importe quoi"), lignes[0] + "\n" + lignes[1],
        lignes[0] + "\n" + lignes[1] + "\n" + lignes[3] + "\n" + lignes[2],
        lignes[0] + "\n" + lignes[1] + "x\n" + lignes[2] + "\n" + lignes[3]})
    EXPECT_FALSE(lire_signature(faux).ok()) << faux;
  EXPECT_FALSE(lire_signature_base64("%%%").ok());
  EXPECT_FALSE(lire_cle_publique_base64("").ok());
  // Valid base64 of a valid signature, which still must not pass for a key.
  EXPECT_FALSE(lire_cle_publique_base64(essai::base64(texte)).ok());
  // The comment line is well formed, but the key line decodes to two bytes, far too short for a
  // key.
  EXPECT_FALSE(lire_cle_publique("untrusted comment: x\nRWQ=\n").ok());
  // The undamaged text is accepted, so the refusals above come from the damage and not from the
  // sample.
  EXPECT_TRUE(lire_signature_base64(essai::base64(texte)).ok());
}

}  // namespace
}  // namespace cadriciel::majauto
