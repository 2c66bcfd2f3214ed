// The relaunch plugin's Windows side: finding the running program and starting one.
#include "relance/relance.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RelanceWindows, LeProgrammeCourantEstUnCheminAbsolu) {
  const auto courant = cadriciel::relance::executable_courant();
  ASSERT_TRUE(courant) << courant.erreur().message;
  EXPECT_TRUE(courant.valeur().is_absolute());
  EXPECT_EQ(courant.valeur().filename(), "essais-unitaires.exe");
}

TEST(RelanceWindows, DemarreExactementLeFichierDonne) {
  EXPECT_TRUE(cadriciel::relance::demarrer_programme(L"C:\\windows\\system32\\hostname.exe"));
  // No search path: a bare name or a missing file is refused, naming it.
  const auto absent = cadriciel::relance::demarrer_programme(L"C:\\absent\\tarvane.exe");
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.erreur().message.find("C:\\absent\\tarvane.exe"), std::string::npos);
  EXPECT_FALSE(cadriciel::relance::demarrer_programme(L"hostname.exe"));
}

}  // namespace
