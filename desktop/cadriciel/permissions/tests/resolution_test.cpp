/*
 * Checks how manifests and grants written as JSON become a table of allowed and denied command
 * keys. Text goes through lire_manifeste and lire_octroi, and resoudre then combines the results;
 * the tests look at the keys, windows and URLs that come out, or only at whether a step failed.
 * One test reads the manifest files of DOSSIER_MANIFESTES and pins their counts, while the others
 * use small manifests written inline.
 */
#include "permissions/resolution.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace cadriciel::permissions {
namespace {

// A file that cannot be opened gives an empty string, a text that lire_manifeste is expected to
// refuse (see MalformedManifestsAndGrantsAreRefused).
std::string lire(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

// Every entry of the folder is taken for a manifest, so a stray file there fails the test. The
// iteration order is unspecified, which is why the caller looks manifests up by identifier and not
// by position.
std::vector<Manifeste> manifestes_du_programme() {
  std::vector<Manifeste> manifestes;
  for (const auto& f : std::filesystem::directory_iterator(DOSSIER_MANIFESTES)) {
    auto manifeste = lire_manifeste(lire(f.path()));
    // ASSERT_TRUE cannot be used in a function that returns a value. The failure is recorded here,
    // the faulty manifest is left out, and the caller's count then comes up short.
    EXPECT_TRUE(manifeste.ok()) << f.path() << ": " << manifeste.erreur().message;
    if (manifeste) manifestes.push_back(manifeste.valeur());
  }
  return manifestes;
}

std::size_t compter(const Manifeste& m, std::string_view prefixe) {
  return std::count_if(m.permissions.begin(), m.permissions.end(),
                       [&](const auto& p) { return p.first.starts_with(prefixe); });
}

// The table gives 176 allow and 175 deny permissions, 351 in all; opener is the one manifest whose
// two counts differ (4 and 3). The default set is counted apart, since its members need not be the
// manifest's own permissions: core defines none and still has 9 members.
TEST(Manifestes, FourteenManifestsDefine351Permissions) {
  // manifest -> {allow, deny, members of its default set}
  const std::map<std::string, std::array<std::size_t, 3>> attendu{
      {"core", {0, 0, 9}},           {"core:app", {16, 16, 8}},   {"core:event", {4, 4, 4}},
      {"core:image", {5, 5, 5}},     {"core:menu", {22, 22, 22}}, {"core:path", {8, 8, 8}},
      {"core:resources", {1, 1, 1}}, {"core:tray", {12, 12, 12}}, {"core:webview", {18, 18, 4}},
      {"core:window", {79, 79, 28}}, {"opener", {4, 3, 3}},       {"process", {2, 2, 2}},
      {"updater", {4, 4, 4}},        {"log", {1, 1, 1}},
  };
  const auto manifestes = manifestes_du_programme();
  ASSERT_EQ(manifestes.size(), 14u);
  std::size_t total = 0;
  for (const auto& m : manifestes) {
    ASSERT_TRUE(attendu.contains(m.identifiant)) << m.identifiant;
    const auto& [allow, deny, membres] = attendu.at(m.identifiant);
    EXPECT_EQ(compter(m, "allow-"), allow) << m.identifiant;
    EXPECT_EQ(compter(m, "deny-"), deny) << m.identifiant;
    // Holds only if no permission has a name outside the two prefixes.
    EXPECT_EQ(m.permissions.size(), allow + deny) << m.identifiant;
    // Fatal, because at() on the next line would throw if the set were missing.
    ASSERT_TRUE(m.ensembles.contains("default")) << m.identifiant;
    EXPECT_EQ(m.ensembles.at("default").size(), membres) << m.identifiant;
    total += m.permissions.size();
  }
  EXPECT_EQ(total, 351u);
}

// Parses a manifest that the test expects to be valid. On failure the test is marked failed and an
// empty Manifeste is returned, so the value of an error is never read.
Manifeste manifeste(std::string_view json) {
  auto m = lire_manifeste(json);
  EXPECT_TRUE(m.ok()) << m.erreur().message;
  return m ? m.valeur() : Manifeste{};
}

Octroi octroi(std::string_view json) {
  auto o = lire_octroi(json);
  EXPECT_TRUE(o.ok()) << o.erreur().message;
  return o ? o.valeur() : Octroi{};
}

// Keeps the order of the table, so comparing the result also checks how the entries are sorted.
std::vector<std::string> cles(const TableResolue& table) {
  std::vector<std::string> c;
  for (const auto& e : table.autorisees) c.push_back(e.cle);
  return c;
}

// The default set reaches allow-title twice, directly and through "lecture", and the commands are
// listed out of alphabetical order. A correct table must still hold the title key once and in
// sorted place.
const char* kFenetres = R"({"identifiant": "core:fen", "commandes": ["title", "close", "hide"],
  "ensembles": {"default": ["allow-title", "lecture"], "lecture": ["allow-title"]}})";
// Has no command of its own; its default set only points to the default set of the other manifest.
const char* kCore = R"({"identifiant": "core", "commandes": [],
  "ensembles": {"default": ["core:fen:default"]}})";

// core:default leads to core:fen:default, which gives allow-title directly and again through
// lecture; the grant adds allow-hide. The result is two sorted keys, without the "core:" part of
// the manifest's name. "close" is defined but not granted, so it stays out.
TEST(Resolution, SetsExpandThroughManifestsIntoCommandKeys) {
  auto table = resoudre({manifeste(kFenetres), manifeste(kCore)},
                        {octroi(R"({"identifiant": "g", "fenetres": ["main"], "origine": "locale",
                                    "permissions": ["core:default", "core:fen:allow-hide"]})")});
  ASSERT_TRUE(table.ok()) << table.erreur().message;
  EXPECT_EQ(cles(table.valeur()),
            (std::vector<std::string>{"plugin:fen|hide", "plugin:fen|title"}));
  EXPECT_EQ(table.valeur().autorisees[0].fenetres, std::vector<std::string>{"main"});
  EXPECT_TRUE(table.valeur().refusees.empty());
}

// A denial can be written in two ways: as a deny- permission among "permissions", or as an allow-
// permission listed under "refuser", which here denies close. The title key is denied even though
// core:default also allows it.
TEST(Resolution, DeniesAreKeptBesideAllows) {
  auto table = resoudre({manifeste(kFenetres), manifeste(kCore)},
                        {octroi(R"({"identifiant": "g", "fenetres": ["main"], "origine": "locale",
                  "permissions": ["core:default", "core:fen:deny-title"], "refuser": ["core:fen:allow-close"]})")});
  ASSERT_TRUE(table.ok()) << table.erreur().message;
  EXPECT_EQ(table.valeur().refusees,
            (std::vector<std::string>{"plugin:fen|close", "plugin:fen|title"}));
}

// A permission may be an object carrying its own scope instead of a plain name. The command
// open_url is granted as allow-open-url, with dashes in place of underscores.
TEST(Resolution, ScopeGivenWithAPermissionReachesItsEntry) {
  auto table = resoudre({manifeste(R"({"identifiant": "opener", "commandes": ["open_url"]})")},
                        {octroi(R"({"identifiant": "g", "fenetres": ["main"], "origine": "locale",
                                    "permissions": [{"identifiant": "opener:allow-open-url",
                                      "autoriser": [{"url": "https://exemple.fr/versions"}]}]})")});
  ASSERT_TRUE(table.ok()) << table.erreur().message;
  ASSERT_EQ(table.valeur().autorisees.size(), 1u);
  EXPECT_EQ(table.valeur().autorisees[0].urls,
            std::vector<std::string>{"https://exemple.fr/versions"});
}

// Each manifest here must parse on its own, since manifeste() fails the test otherwise. The fault
// has to be found when the grant is read or when everything is resolved.
TEST(Resolution, FaultyFilesAreErrors) {
  const auto grant = [](std::string_view permissions) {
    return std::string(
               R"({"identifiant": "g", "fenetres": ["main"], "origine": "locale", "permissions": )") +
           std::string(permissions) + "}";
  };
  const struct {
    const char* nom;
    std::vector<std::string> manifestes;
    std::string octroi;
  } cas[] = {
      {"unknown permission", {kFenetres}, grant(R"(["core:fen:allow-move"])")},
      {"unknown manifest", {kFenetres}, grant(R"(["tiers:default"])")},
      {"cycle",
       {R"({"identifiant": "a", "commandes": ["x"], "ensembles": {"default": ["b"], "b": ["default"]}})"},
       grant(R"(["a:default"])")},
      {"placeholder left",
       {R"({"identifiant": "opener", "commandes": ["open_url"]})"},
       grant(
           R"([{"identifiant": "opener:allow-open-url", "autoriser": [{"url": "@TARVANE_PAGE@"}]}])")},
      {"manifest given twice", {kFenetres, kFenetres}, grant(R"(["core:fen:default"])")},
  };
  for (const auto& c : cas) {
    std::vector<Manifeste> manifestes;
    for (const auto& m : c.manifestes) manifestes.push_back(manifeste(m));
    const auto o = lire_octroi(c.octroi);
    // A grant that does not parse is turned into a failed table, so one check covers a refusal at
    // either step.
    const auto table =
        o ? resoudre(manifestes, {o.valeur()}) : Resultat<TableResolue>(erreur(o.erreur().message));
    EXPECT_FALSE(table.ok()) << c.nom;
  }
}

// The manifests are, in order: empty text, an array, one without identifier, one with a repeated
// command, one with a command that is not text, and one whose set takes the name of the permission
// made for command x.
TEST(Resolution, MalformedManifestsAndGrantsAreRefused) {
  for (const char* texte :
       {"", "[]", R"({"commandes": []})", R"({"identifiant": "a", "commandes": ["x", "x"]})",
        R"({"identifiant": "a", "commandes": [3]})",
        R"({"identifiant": "a", "commandes": ["x"], "ensembles": {"allow-x": []}})"})
    EXPECT_FALSE(lire_manifeste(texte).ok()) << texte;
  // These grants have no window, an origin other than "locale", no origin at all, and a field
  // "vues" that the other grants do not use.
  for (
      const char* texte :
      {R"({"identifiant": "g", "fenetres": [], "origine": "locale", "permissions": []})",
       R"({"identifiant": "g", "fenetres": ["main"], "origine": "distante", "permissions": []})",
       R"({"identifiant": "g", "fenetres": ["main"], "permissions": []})",
       R"({"identifiant": "g", "fenetres": ["main"], "vues": ["v"], "origine": "locale", "permissions": []})"})
    EXPECT_FALSE(lire_octroi(texte).ok()) << texte;
}

}  // namespace
}  // namespace cadriciel::permissions
