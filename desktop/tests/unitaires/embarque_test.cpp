// The web files embedded in the program, as the web view is served them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "configuration.hpp"
#include "fichiers/service.hpp"

namespace tarvane {
namespace {

// Checks the table built into the program: every entry decompresses, .js entries and script hashes
// are equal in number with at least one of them, and the version file and page are served with the
// expected contents.
TEST(Configuration, LaTableEmbarqueeLaPageEtSesScripts) {
  auto contexte = contexteCompile();
  ASSERT_TRUE(contexte);
  const auto& table = *contexte.valeur().fichiers;
  std::size_t scripts = 0;
  for (const auto& e : table.entrees) {
    if (e.chemin.ends_with(".js")) ++scripts;
    auto octets = cadriciel::fichiers::decompresser(e);
    EXPECT_TRUE(octets) << e.chemin;
  }
  EXPECT_EQ(table.hachagesScripts.size(), scripts);
  EXPECT_GE(scripts, 1u);
  const auto version = cadriciel::fichiers::servir(table, POLITIQUE_SECURITE, "/version.json");
  // The text {"version": "0.7.5"} is exactly 20 characters, so a trailing newline would fail here.
  EXPECT_EQ(version.corps.size(), 20u);
  EXPECT_EQ(nlohmann::json::parse(version.corps)["version"], "0.7.5");
  const auto page = cadriciel::fichiers::servir(table, POLITIQUE_SECURITE, "/");
  EXPECT_NE(page.corps.find("<div id=\"app\">"), std::string::npos);
}

}  // namespace
}  // namespace tarvane
