// Embedded files: exact lookup, fall-backs, percent-decoding, content types, the policy.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fichiers/service.hpp"

namespace cadriciel::fichiers {
namespace {

// Compresses small texts with Brotli into an in-memory table, then checks each stage that turns a
// request into a response. Lookup takes exact keys, resolution adds percent-decoding and
// fall-backs, and serving adds the status, content type and policy header. Most tests share the
// one constant table that essai() builds; those that need a missing page or corrupt data build
// their own.
std::vector<unsigned char> brotli(const std::string& texte) {
  std::vector<unsigned char> sortie(BrotliEncoderMaxCompressedSize(texte.size()) + 16);
  // Holds the buffer's capacity going in and the number of bytes written coming out, which is why
  // the vector is cut to it afterwards.
  std::size_t taille = sortie.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, texte.size(),
                                    reinterpret_cast<const uint8_t*>(texte.data()), &taille,
                                    sortie.data()));
  sortie.resize(taille);
  return sortie;
}

/// A small table built like the generated one: sorted keys, compressed values.
class TableEssai {
 public:
  explicit TableEssai(std::vector<std::pair<std::string, std::string>> fichiers) {
    // Pairs sort by key first, byte by byte: "/a b.css" comes before "/aide.html" because a space
    // is lower than "i".
    std::sort(fichiers.begin(), fichiers.end());
    for (auto& [cle, texte] : fichiers) {
      cles_.push_back(cle);
      contenus_.push_back(texte);
      donnees_.push_back(brotli(texte));
    }
    // Done in a second pass, once the vectors have stopped growing: a reallocation in the first
    // loop could leave a view of an earlier key or text dangling.
    for (std::size_t i = 0; i < cles_.size(); ++i) {
      // The last value is the size before compression, such as 11 for "<p>aide</p>".
      entrees_.push_back({cles_[i], donnees_[i], contenus_[i].size()});
    }
    table_.entrees = entrees_;
    table_.hachagesScripts = hachages_;
  }
  const Table& table() const { return table_; }
  // Folds the three outcomes into one text to compare: "erreur" for a failed resolution, "absent"
  // for one that finds no entry, otherwise the key found. The keys used here start with "/", so
  // neither word can be mistaken for one.
  std::string servi(std::string_view chemin) const {
    auto r = resoudre(table_, chemin);
    if (!r) return "erreur";
    if (!r.valeur()) return "absent";
    return std::string(r.valeur()->chemin);
  }

 private:
  std::vector<std::string> cles_, contenus_;
  std::vector<std::vector<unsigned char>> donnees_;
  std::vector<Entree> entrees_;
  std::vector<std::string_view> hachages_{"AAA=", "BBB="};
  Table table_;
};

// Built on the first call and then shared by reference, so tests must not depend on changing it.
const TableEssai& essai() {
  static const TableEssai t({{"/index.html", "<!doctype html><title>Tarvane</title>"},
                             {"/version.json", R"({"version": "0.7.5"})"},
                             {"/assets/app.js", "console.log(1)"},
                             {"/aide.html", "<p>aide</p>"},
                             {"/docs/index.html", "<p>docs</p>"},
                             {"/a b.css", "b{}"}});
  return t;
}

// Case, the leading "/" and the full length all count here; the fall-backs belong to resoudre, not
// to trouver.
TEST(Recherche, EstExacte) {
  const auto& t = essai().table();
  EXPECT_NE(t.trouver("/index.html"), nullptr);
  EXPECT_EQ(t.trouver("/INDEX.HTML"), nullptr);
  EXPECT_EQ(t.trouver("index.html"), nullptr);
  EXPECT_EQ(t.trouver("/index.htm"), nullptr);
  EXPECT_EQ(t.trouver(""), nullptr);
}

// "/docs" matches no key and there is no "/docs.html", so "/docs/index.html" answers. An unknown
// path ends at "/index.html", even one that looks like a script, so a missing asset gives the page
// rather than a 404.
TEST(Resolution, SuitLesReplisDansLOrdre) {
  struct Cas {
    const char* demande;
    const char* servi;
  };
  const Cas CAS[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/version.json", "/version.json"},
      {"/version.json/", "/version.json"},  // one trailing "/" dropped
      {"/aide", "/aide.html"},              // + ".html"
      {"/docs", "/docs/index.html"},        // + "/index.html"
      {"/docs/", "/docs/index.html"},
      {"/reglages", "/index.html"},  // unknown: the page shell
      {"/assets/inconnu.js", "/index.html"},
      {"/a%20b.css", "/a b.css"},  // percent-decoded
      {"/assets/app%2ejs", "/assets/app.js"},
      {"//", "/index.html"},
      {"//version.json", "/index.html"},    // the second "/" stays: no such key
      {"/../version.json", "/index.html"},  // no path is ever built: "../" is just text
      {"/%2e%2e/version.json", "/index.html"},
      {"/assets/../version.json", "/index.html"},
      {"/%2fversion.json", "/index.html"},
  };
  for (const auto& c : CAS) EXPECT_EQ(essai().servi(c.demande), c.servi) << c.demande;
}

// A malformed escape is an error and does not fall back to the page. In "/%%41" the first "%" is
// followed by "%4", which is not two hex digits, although "%41" alone would decode.
TEST(Resolution, RefuseLesEchappementsMalFormes) {
  for (const char* demande : {"/%", "/%4", "/%zz", "/a%g1", "/%%41"}) {
    EXPECT_EQ(essai().servi(demande), "erreur") << demande;
  }
  const auto r = servir(essai().table(), "default-src 'self'", "/%zz");
  EXPECT_EQ(r.statut, 400);
}

// Without "/index.html" the last fall-back finds nothing. That is a resolution without an entry,
// hence 404, and not the 400 of a malformed path.
TEST(Resolution, SansPageMereRienNestServi) {
  const TableEssai t(std::vector<std::pair<std::string, std::string>>{{"/version.json", "{}"}});
  EXPECT_EQ(t.servi("/reglages"), "absent");
  EXPECT_EQ(servir(t.table(), "", "/reglages").statut, 404);
}

TEST(Decodage, DecodeEtRefuse) {
  EXPECT_EQ(decoderPourcent("a%41%2f%2E"), "aA/.");
  // The expected value is built from a count and a character, because a plain "\0" literal would
  // be read as an empty string.
  EXPECT_EQ(decoderPourcent("%00"), std::string(1, '\0'));
  EXPECT_EQ(decoderPourcent("sans"), "sans");
  EXPECT_FALSE(decoderPourcent("%"));
  EXPECT_FALSE(decoderPourcent("%a"));
  EXPECT_FALSE(decoderPourcent("%x1"));
}

TEST(Decodage, UnEchappementCoupeEnFinDeVueEstRefuse) {
  // Views cut from a longer buffer: what follows the view must not complete the escape.
  const std::string tampon = "/a%41%4142";
  // Lengths 3 and 4 cut the first escape after "%" and "%4"; 6 and 7 do the same to the second.
  for (const std::size_t longueur :
       {std::size_t{3}, std::size_t{4}, std::size_t{6}, std::size_t{7}}) {
    const std::string_view vue(tampon.data(), longueur);
    EXPECT_FALSE(decoderPourcent(vue)) << vue;
    EXPECT_EQ(essai().servi(vue), "erreur") << vue;
  }
  // Five characters end right after the first "%41", so this cut decodes.
  EXPECT_EQ(decoderPourcent(std::string_view(tampon.data(), 5)), "/aA");
}

TEST(Types, SelonLExtension) {
  EXPECT_EQ(typeContenu("/index.html"), "text/html");
  EXPECT_EQ(typeContenu("/assets/a.js"), "text/javascript");
  EXPECT_EQ(typeContenu("/assets/a.css"), "text/css");
  EXPECT_EQ(typeContenu("/logo-pixel.svg"), "image/svg+xml");
  EXPECT_EQ(typeContenu("/version.json"), "application/json");
  EXPECT_EQ(typeContenu("/f.woff2"), "font/woff2");
  EXPECT_EQ(typeContenu("/f.woff"), "font/woff");
  EXPECT_EQ(typeContenu("/inconnu"), "application/octet-stream");
}

// No script-src is given, so one is appended with 'self' first and the hashes in table order.
TEST(Politique, AjouteScriptSrcAvecSelfEtLesEmpreintes) {
  const std::string_view hachages[] = {"AAA=", "BBB="};
  EXPECT_EQ(
      composerPolitique("default-src 'self'; img-src 'self' data:", hachages),
      "default-src 'self'; img-src 'self' data:; script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
}

// The hash already listed is not repeated, and 'self' goes after the existing sources while the
// directive keeps its place. The second case drops empty directives and stray spaces.
TEST(Politique, CompleteUnScriptSrcExistantSansDoublon) {
  const std::string_view hachages[] = {"AAA="};
  EXPECT_EQ(composerPolitique("script-src https://x 'sha256-AAA='; default-src 'none'", hachages),
            "script-src https://x 'sha256-AAA=' 'self'; default-src 'none'");
  EXPECT_EQ(composerPolitique("  default-src 'self' ;; ", {}),
            "default-src 'self'; script-src 'self'");
}

// "/reglages" is not a key and falls back to the page, so the type and the policy follow the file
// served, not the path asked for.
TEST(Service, HtmlAvecPolitiqueEtAutresSans) {
  const auto html = servir(essai().table(), "default-src 'self'", "/reglages");
  EXPECT_EQ(html.statut, 200);
  EXPECT_EQ(html.typeContenu, "text/html");
  EXPECT_EQ(html.corps, "<!doctype html><title>Tarvane</title>");
  // Stops the test here if the header is missing, since the next lines read element 0.
  ASSERT_EQ(html.entetes.size(), 1u);
  EXPECT_EQ(html.entetes[0].first, "Content-Security-Policy");
  EXPECT_EQ(html.entetes[0].second,
            "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='");

  const auto json = servir(essai().table(), "default-src 'self'", "/version.json");
  EXPECT_EQ(json.typeContenu, "application/json");
  EXPECT_EQ(json.corps, R"({"version": "0.7.5"})");
  EXPECT_TRUE(json.entetes.empty());
}

// The query and fragment are dropped, "%76" decodes to "v", and an address without a path gets the
// page. A port, user name, other host, other scheme or backslash gives 400 before the path
// matters.
TEST(Service, SeulesLesAdressesDuSchemaDuProgrammeSontServies) {
  const struct {
    const char* adresse;
    int statut;
    const char* corps;
  } cas[] = {
      {"tarvane://localhost/version.json", 200, R"({"version": "0.7.5"})"},
      {"tarvane://localhost/version.json?v=2#haut", 200, R"({"version": "0.7.5"})"},
      {"tarvane://localhost/%76ersion.json", 200, R"({"version": "0.7.5"})"},
      {"tarvane://localhost", 200, "<!doctype html><title>Tarvane</title>"},
      {"tarvane://localhost/aide", 200, "<p>aide</p>"},
      {"tarvane://localhost/a%zz", 400, nullptr},
      {"tarvane://localhost:80/version.json", 400, nullptr},
      {"tarvane://moi@localhost/version.json", 400, nullptr},
      {"tarvane://localhost.exemple.fr/version.json", 400, nullptr},
      {"tarvane://autre/version.json", 400, nullptr},
      {"tarvane:///version.json", 400, nullptr},
      {"tarvane:version.json", 400, nullptr},
      {"https://localhost/version.json", 400, nullptr},
      {"tarvane://localhost\\version.json", 400, nullptr},
      {"", 400, nullptr},
  };
  for (const auto& c : cas) {
    const auto reponse =
        servirAdresse(&essai().table(), "default-src 'self'", "tarvane://localhost", c.adresse);
    EXPECT_EQ(reponse.statut, c.statut) << c.adresse;
    // A null corps means that only the status is compared.
    if (c.corps) {
      EXPECT_EQ(reponse.corps, c.corps) << c.adresse;
    }
  }
  // With no table at all, even a well-formed address gives 404.
  EXPECT_EQ(servirAdresse(nullptr, "", "tarvane://localhost", "tarvane://localhost/").statut, 404);
}

// The key is found but its four bytes do not decompress to the 10 announced, so the status is 500
// and not 404.
TEST(Service, UneEntreeCorrompueEstUneErreur) {
  const unsigned char faux[] = {1, 2, 3, 4};
  const Entree entree{"/index.html", faux, 10};
  const Entree entrees[] = {entree};
  const Table table{entrees, {}};
  EXPECT_FALSE(decompresser(entree));
  EXPECT_EQ(servir(table, "", "/").statut, 500);
}

}  // namespace
}  // namespace cadriciel::fichiers
