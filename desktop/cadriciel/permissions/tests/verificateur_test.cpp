/*
 * Checks which calls Verificateur grants, by command key, window, origin and frame. Most of it
 * runs against the table compiled into the program; a small handmade table covers a key that is
 * both allowed and denied. For each call of the main test, verifier and entree are asked in turn
 * and must agree.
 */
#include "permissions/verificateur.hpp"

#include <gtest/gtest.h>

#include "permissions/table.hpp"

namespace cadriciel::permissions {
namespace {

constexpr const char* kOrigine = "tarvane://localhost";

// One call and the answer expected for it; cadre_principal becomes Appelant::trameSuperieure.
struct Cas {
  const char* cle;
  const char* fenetre;
  const char* origine;
  bool cadre_principal;
  bool accorde;
};

// The rows on frames, origins and windows reuse the key granted in the first row and change a
// single field, so only that field can explain the refusal.
TEST(Verificateur, ChecksKeyWindowOriginAndFrameAgainstTheProgramTable) {
  const Verificateur verificateur(table_compilee(), kOrigine);
  // Near misses of a key matter because the search returns a neighbour when there is no exact
  // match: looking for "plugin:window|is_maximize" can land on the longer is_maximized key, and
  // only the equality test after the search refuses it.
  const Cas cas[] = {
      {"plugin:window|is_maximized", "main", kOrigine, true, true},
      {"plugin:event|listen", "main", kOrigine, true, true},
      {"plugin:app|version", "main", kOrigine, true, true},
      {"plugin:updater|download_and_install", "main", kOrigine, true, true},
      {"plugin:opener|open_url", "main", kOrigine, true, true},
      {"plugin:process|restart", "main", kOrigine, true, true},
      // Defined but not granted.
      {"plugin:window|set_size", "main", kOrigine, true, false},
      {"plugin:window|close", "main", kOrigine, true, false},
      {"plugin:window|hide", "main", kOrigine, true, false},
      {"plugin:process|exit", "main", kOrigine, true, false},
      {"plugin:app|exit", "main", kOrigine, true, false},
      {"plugin:opener|open_path", "main", kOrigine, true, false},
      {"plugin:log|log", "main", kOrigine, true, false},
      // Unknown or malformed keys.
      {"plugin:shell|execute", "main", kOrigine, true, false},
      {"", "main", kOrigine, true, false},
      {"plugin:window|is_maximized ", "main", kOrigine, true, false},
      {"plugin:Window|is_maximized", "main", kOrigine, true, false},
      {"plugin:window|is_maximize", "main", kOrigine, true, false},
      // A subframe, even of the program's own origin.
      {"plugin:window|is_maximized", "main", kOrigine, false, false},
      // Other origins: remote, look-alike, other scheme, other case, prefix and suffix tricks.
      {"plugin:window|is_maximized", "main", "https://exemple.fr", true, false},
      {"plugin:window|is_maximized", "main", "tarvane://localhost.exemple.fr", true, false},
      {"plugin:window|is_maximized", "main", "tarvane://localhos", true, false},
      {"plugin:window|is_maximized", "main", "tarvane://localhost/", true, false},
      {"plugin:window|is_maximized", "main", "tarvane://localhost:8080", true, false},
      {"plugin:window|is_maximized", "main", "Tarvane://localhost", true, false},
      {"plugin:window|is_maximized", "main", "http://localhost", true, false},
      {"plugin:window|is_maximized", "main", "file://", true, false},
      {"plugin:window|is_maximized", "main", "null", true, false},
      {"plugin:window|is_maximized", "main", "", true, false},
      // Other windows.
      {"plugin:window|is_maximized", "Main", kOrigine, true, false},
      {"plugin:window|is_maximized", "main2", kOrigine, true, false},
      {"plugin:window|is_maximized", "", kOrigine, true, false},
  };
  for (const auto& c : cas) {
    const pont::Appelant appelant{c.fenetre, c.origine, c.cadre_principal};
    const auto decision = verificateur.verifier(c.cle, appelant);
    EXPECT_EQ(decision.autorisee(), c.accorde)
        << c.cle << " / " << c.fenetre << " / " << c.origine << " / " << c.cadre_principal;
    const auto entree = verificateur.entree(c.cle, appelant);
    // Fatal, so that the branches below read the entry or the refusal only when the result is the
    // expected one.
    ASSERT_EQ(entree.ok(), c.accorde) << c.cle;
    if (entree.ok()) {
      EXPECT_EQ(entree.valeur()->cle, c.cle);
    } else if (*c.cle != '\0') {
      // The refusal must name the command. The empty key is left out by the condition above,
      // because searching for an empty text succeeds in any string and would prove nothing.
      EXPECT_NE(decision.motif().find(c.cle), std::string::npos) << decision.motif();
    }
  }
}

// The entries are written in key order, as the binary search requires, and the table is a named
// local because the verifier keeps a reference to it. The title key shows that a denial touches
// only its own key.
TEST(Verificateur, ADenyBeatsAnAllow) {
  const TableResolue table{{Entree{"plugin:window|close", {"main"}, true, {}},
                            Entree{"plugin:window|title", {"main"}, true, {}}},
                           {"plugin:window|close"}};
  const Verificateur verificateur(table, kOrigine);
  const pont::Appelant appelant{"main", kOrigine, true};
  const auto refuse = verificateur.verifier("plugin:window|close", appelant);
  ASSERT_FALSE(refuse.autorisee());
  EXPECT_NE(refuse.motif().find("plugin:window|close"), std::string::npos);
  EXPECT_TRUE(verificateur.verifier("plugin:window|title", appelant).autorisee());
}

// The caller's empty origin equals the empty local origin as text, so a plain comparison would
// grant this call. The refusal comes from the separate check that a local origin is set.
TEST(Verificateur, NoLocalOriginGrantsNothing) {
  const Verificateur verificateur(table_compilee(), "");
  EXPECT_FALSE(verificateur.verifier("plugin:event|listen", {"main", "", true}).autorisee());
}

}  // namespace
}  // namespace cadriciel::permissions
