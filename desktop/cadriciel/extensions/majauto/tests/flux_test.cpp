/*
 * Checks how the JSON text of a feed becomes an offer for one platform, with no network or file
 * involved. `flux` and `kEntree` build the text, and `lire_flux` reads it against a platform and
 * the running version, with three outcomes to tell apart: an offer, a success without an offer,
 * and an error.
 */
#include "majauto/flux.hpp"

#include <gtest/gtest.h>

namespace cadriciel::majauto {
namespace {

// `plateformes` is inserted as raw JSON, while `version` goes between quotes unescaped, so it must
// not contain a quote or a backslash.
std::string flux(const std::string& version, const std::string& plateformes) {
  return R"({"version": ")" + version +
         R"(", "notes": "- Corrections", "pub_date": "2026-12-30T10:00:00Z", "platforms": )" +
         plateformes + "}";
}

const std::string kEntree =
    R"({"linux-x86_64": {"url": "https://code.exemple.fr/t/paquet", "signature": "U0lH"},
        "windows-x86_64": {"url": "https://code.exemple.fr/t/paquet.msi", "signature": "QQ=="}})";

TEST(Flux, OffersOnlyANewerVersionForThisPlatform) {
  auto offre = lire_flux(flux("0.7.6", kEntree), "linux-x86_64", "0.7.5");
  ASSERT_TRUE(offre.ok()) << offre.erreur().message;
  ASSERT_TRUE(offre.valeur().has_value());
  EXPECT_EQ(offre.valeur()->version, "0.7.6");
  EXPECT_EQ(offre.valeur()->url, "https://code.exemple.fr/t/paquet");
  EXPECT_EQ(offre.valeur()->signature, "U0lH");
  EXPECT_EQ(offre.valeur()->notes, "- Corrections");
  EXPECT_EQ(offre.valeur()->date, "2026-12-30T10:00:00Z");

  // A version that is not newer is a success without an offer, not an error. A suffix does not
  // lift `0.7.5-rc1` above 0.7.5.
  for (const char* version : {"0.7.5", "0.7.4", "v0.7.5", "0.7.5-rc1", "0.1"}) {
    auto rien = lire_flux(flux(version, kEntree), "linux-x86_64", "0.7.5");
    ASSERT_TRUE(rien.ok()) << version;
    EXPECT_FALSE(rien.valeur().has_value()) << version;
  }
  // Parts compare as numbers: 0.7.10 beats 0.7.5 because 10 > 5, though it sorts lower as text. A
  // missing part is accepted, as in 0.8.
  for (const char* version : {"v0.7.6", "0.8", "1.0.0", "0.7.10"}) {
    auto r = lire_flux(flux(version, kEntree), "linux-x86_64", "0.7.5");
    ASSERT_TRUE(r.ok()) << version;
    EXPECT_TRUE(r.valeur().has_value()) << version;
  }
}

TEST(Flux, FaultyFeedsAreErrors) {
  // The version with a space matters because the trusted comment separates its product, version
  // and target with spaces.
  const struct {
    const char* nom;
    std::string json;
  } cas[] = {
      {"not JSON", "<html>"},
      {"no version", R"({"platforms": {}})"},
      {"version with a space", flux("0.8 linux-x86_64", kEntree)},
      {"no platforms", R"({"version": "0.8"})"},
      {"no entry for this platform",
       flux("0.8", R"({"windows-x86_64": {"url": "https://a/b", "signature": "QQ=="}})")},
      {"http package",
       flux(
           "0.8",
           R"({"linux-x86_64": {"url": "http://code.exemple.fr/t/paquet", "signature": "QQ=="}})")},
      {"file package",
       flux("0.8", R"({"linux-x86_64": {"url": "file:///tmp/paquet", "signature": "QQ=="}})")},
      {"no signature",
       flux("0.8", R"({"linux-x86_64": {"url": "https://code.exemple.fr/t/paquet"}})")},
      {"entry not an object",
       flux("0.8", R"({"linux-x86_64": "https://code.exemple.fr/t/paquet"})")},
  };
  for (const auto& c : cas) EXPECT_FALSE(lire_flux(c.json, "linux-x86_64", "0.7.5").ok()) << c.nom;
}

TEST(Flux, TrustedCommentNamesProductVersionAndTarget) {
  EXPECT_EQ(commentaire_attendu("tarvane", "0.7.6", "linux-x86_64"), "tarvane 0.7.6 linux-x86_64");
  EXPECT_FALSE(cible_plateforme().empty());
}

}  // namespace
}  // namespace cadriciel::majauto
