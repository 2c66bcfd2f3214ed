// The table compiled into the program, against the list of commands its window is granted.
#include "permissions/table.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace cadriciel::permissions {
namespace {

// Reads one key per line and skips blank lines. A file that cannot be opened gives an empty list,
// which the count in the next test catches.
std::vector<std::string> cles_attendues() {
  std::ifstream fichier(FICHIER_CLES_ATTENDUES);
  std::vector<std::string> cles;
  for (std::string ligne; std::getline(fichier, ligne);)
    if (!ligne.empty()) cles.push_back(ligne);
  return cles;
}

TEST(TableCompilee, HoldsExactlyTheGrantedKeys) {
  const auto& table = table_compilee();
  std::vector<std::string> cles;
  for (const auto& e : table.autorisees) cles.push_back(e.cle);
  const auto attendues = cles_attendues();
  // Checked on the file first, so that a missing or shortened list stops the test before the
  // comparison.
  ASSERT_EQ(attendues.size(), 98u);
  // Order counts too: the file must list the keys in the order of the table, which Verificateur
  // searches by bisection.
  EXPECT_EQ(cles, attendues);
  EXPECT_TRUE(table.refusees.empty());
}

TEST(TableCompilee, EveryEntryIsForWindowMainAndLocalPages) {
  for (const auto& e : table_compilee().autorisees) {
    EXPECT_EQ(e.fenetres, std::vector<std::string>{"main"}) << e.cle;
    EXPECT_TRUE(e.locale) << e.cle;
    if (e.cle == "plugin:opener|open_url")
      EXPECT_EQ(e.urls, std::vector<std::string>{PAGE_VERSIONS});
    else
      EXPECT_TRUE(e.urls.empty()) << e.cle;
  }
}

}  // namespace
}  // namespace cadriciel::permissions
