// The self-update settings compiled into the release program, from the build settings.
#include "raccords/reglages.hpp"

#include <gtest/gtest.h>

#include "majauto/minisign.hpp"
#include "outils_essai.hpp"

namespace {

// Checks the compiled tree first, then the typed settings read from it, against the same build
// definitions.
TEST(ReglagesCompiles, HoldTheFeedTheKeyAndThePassiveInstallMode) {
  const auto& arbre = tarvane::raccords::arbreMiseAJour();
  EXPECT_EQ(arbre["endpoints"], nlohmann::json::array({FLUX_MAJ}));
  EXPECT_EQ(arbre["windows"], (nlohmann::json{{"installMode", "passive"}}));
  const auto cle = arbre["pubkey"].get<std::string>();
  // 152 Base64 characters hold 112 to 114 bytes, so a truncated or longer key file shows here
  // before the full comparison.
  EXPECT_EQ(cle.size(), 152u);
  EXPECT_EQ(cle, essai::base64(essai::lire_fichier(CLE_MAJ)));
  EXPECT_TRUE(cadriciel::majauto::lire_cle_publique_base64(cle).ok());

  // ASSERT ends the test on an error, since `valeur()` is read just after.
  const auto reglages = tarvane::raccords::reglagesMiseAJour();
  ASSERT_TRUE(reglages.ok()) << reglages.erreur().message;
  EXPECT_EQ(reglages.valeur().flux, FLUX_MAJ);
  EXPECT_EQ(reglages.valeur().version_actuelle, VERSION_PROGRAMME);
  EXPECT_TRUE(reglages.valeur().autorites.empty());
  EXPECT_TRUE(std::string(FLUX_MAJ).ends_with("/raw/branch/versions/latest.json"));
}

}  // namespace
