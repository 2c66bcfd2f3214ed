// The self-update against a local https feed whose certificate authority the test trusts,
// with packages signed at test time by minisign.
#include "majauto/majauto.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "majauto/installation.hpp"
#include "outils_essai.hpp"

namespace cadriciel::majauto {
namespace {

using nlohmann::json;

// Keys, certificates and the server are shared by the whole suite, while googletest builds a new
// fixture object for each test. A test that needs a feed therefore publishes it first instead of
// counting on what an earlier test left on the server.
class MiseAJour : public ::testing::Test {
 protected:
  // The directory comes first because the keys and certificates are created in it, and the server
  // last because it is built from `certificats_`.
  static void SetUpTestSuite() {
    dossier_ = std::make_unique<essai::DossierEssai>();
    cles_ =
        std::make_unique<essai::PaireCles>(essai::creer_cles(dossier_->chemin(), "publication"));
    autres_ =
        std::make_unique<essai::PaireCles>(essai::creer_cles(dossier_->chemin(), "etrangere"));
    certificats_ =
        std::make_unique<essai::Certificats>(essai::creer_certificats(dossier_->chemin(), "local"));
    etrangers_ = std::make_unique<essai::Certificats>(
        essai::creer_certificats(dossier_->chemin(), "etranger"));
    serveur_ = std::make_unique<essai::ServeurHttps>(*certificats_);
  }
  // Goes in the reverse order of the setup, so the server ends before its certificates and the
  // directory is released after everything made in it.
  static void TearDownTestSuite() {
    serveur_.reset();
    etrangers_.reset();
    certificats_.reset();
    autres_.reset();
    cles_.reset();
    dossier_.reset();
  }

  // Describes a 0.7.5 program that reads the local feed. `autorites` decides whether the server is
  // believed: the path of its own authority, that of a foreign one, or empty for the system's. The
  // time limits keep their defaults.
  Reglages reglages(const std::string& autorites) {
    Reglages r;
    r.flux = serveur_->adresse("/t/depot/raw/branch/versions/latest.json");
    r.cle_publique = cles_->publique_base64();
    r.version_actuelle = "0.7.5";
    r.cible = "linux-x86_64";
    r.autorites = autorites;
    return r;
  }
  MiseAJourAuto mise_a_jour() {
    auto m = MiseAJourAuto::creer(reglages(certificats_->autorite.string()));
    // ASSERT_TRUE can only be used in a function returning void, so this helper reports a failed
    // creation with EXPECT_TRUE.
    EXPECT_TRUE(m.ok()) << m.erreur().message;
    return std::move(m).valeur();
  }

  // The defaults describe a valid release newer than 0.7.5, so a test changes only the fields it
  // wants to spoil.
  struct Publication {
    std::string version = "0.7.6";
    // 300 * 1024 + 15 = 307215 bytes, the total that the progress events of a full download must
    // add up to.
    std::string contenu = std::string(300 * 1024, 'p') + "programme 0.7.6";
    // The signature is made over `contenu` in either case, so a different value here gives a
    // package that no longer matches it.
    std::string servi;  // bytes the server hands out; empty: `contenu`
    // Null means the suite's own pair `cles_`, whose public half is in the settings.
    const essai::PaireCles* cles = nullptr;
    std::string commentaire;  // empty: the right one
    std::string url;          // empty: the server's package address
    std::optional<std::size_t> couper_apres;
    std::string signature_editee;  // replaces the signature text when set
  };

  // Signs the content, puts the signature in the feed, then defines the feed and the package on
  // the server. The feed and package paths are fixed, so publishing again replaces the previous
  // release.
  void publier(const Publication& p) {
    const auto fichier = dossier_->chemin() / "a-signer";
    essai::ecrire_fichier(fichier, p.contenu);
    // The default follows `version`: publishing 0.7.5 signs "tarvane 0.7.5 linux-x86_64", so feed
    // and comment agree unless a test sets them apart.
    const auto commentaire =
        p.commentaire.empty() ? "tarvane " + p.version + " linux-x86_64" : p.commentaire;
    auto signature = essai::signer(p.cles ? *p.cles : *cles_, fichier, commentaire);
    if (!p.signature_editee.empty()) signature = p.signature_editee;
    // The "android" entry has a checksum and no signature: an entry for another platform may have
    // another shape without spoiling the feed for this one.
    const json flux{{"version", p.version},
                    {"notes", "- Volets plus rapides"},
                    {"pub_date", "2026-12-30T09:00:00Z"},
                    {"platforms",
                     {{"linux-x86_64",
                       {{"url", p.url.empty() ? serveur_->adresse("/t/depot/paquet") : p.url},
                        {"signature", essai::base64(signature)}}},
                      {"android", {{"url", "https://exemple.fr/a.apk"}, {"sha256", "00"}}}}}};
    serveur_->definir("/t/depot/raw/branch/versions/latest.json", {200, flux.dump(), {}, {}});
    serveur_->definir("/t/depot/paquet",
                      {200, p.servi.empty() ? p.contenu : p.servi, {}, p.couper_apres});
  }

  // A stand-in for the installed program: a copy in a directory of its own.
  std::filesystem::path programme() {
    // The counter restarts with each test while `dossier_` is shared, so the directory may already
    // exist. `create_directory` accepts that, and the program is then written again with its first
    // content.
    const auto dossier = dossier_->chemin() / ("installe-" + std::to_string(++numero_));
    std::filesystem::create_directory(dossier);
    const auto chemin = dossier / "tarvane";
    essai::ecrire_fichier(chemin, "programme 0.7.5");
    ::chmod(chemin.c_str(), 0755);
    return chemin;
  }

  static inline std::unique_ptr<essai::DossierEssai> dossier_;
  static inline std::unique_ptr<essai::PaireCles> cles_;
  static inline std::unique_ptr<essai::PaireCles> autres_;
  static inline std::unique_ptr<essai::Certificats> certificats_;
  static inline std::unique_ptr<essai::Certificats> etrangers_;
  static inline std::unique_ptr<essai::ServeurHttps> serveur_;
  int numero_ = 0;
};

TEST_F(MiseAJour, OffersANewerVersionAndNotAnEqualOne) {
  publier({});
  auto offre = mise_a_jour().verifier();
  ASSERT_TRUE(offre.ok()) << offre.erreur().message;
  ASSERT_TRUE(offre.valeur().has_value());
  EXPECT_EQ(offre.valeur()->version, "0.7.6");
  EXPECT_EQ(offre.valeur()->notes, "- Volets plus rapides");

  // Same feed and a valid signature, only the version equals the running one: the check must
  // succeed and offer nothing.
  Publication egale;
  egale.version = "0.7.5";
  publier(egale);
  auto rien = mise_a_jour().verifier();
  ASSERT_TRUE(rien.ok()) << rien.erreur().message;
  EXPECT_FALSE(rien.valeur().has_value());
}

// Settings that can be judged without the network fail in `creer`: a plain http feed and an empty
// key. Certificate, status and connection failures appear only in `verifier`, which is why
// creation is asserted to succeed before those checks.
TEST_F(MiseAJour, FeedFailuresAreErrors) {
  publier({});
  // A certificate from an authority the program does not trust.
  auto mefiant = MiseAJourAuto::creer(reglages(etrangers_->autorite.string()));
  ASSERT_TRUE(mefiant.ok());
  EXPECT_FALSE(mefiant.valeur().verifier().ok());
  // The system's authorities do not know the test authority either.
  auto systeme = MiseAJourAuto::creer(reglages(""));
  ASSERT_TRUE(systeme.ok());
  EXPECT_FALSE(systeme.valeur().verifier().ok());

  // The connection and the certificate are good here, so the refusal has to come from the status.
  serveur_->definir("/t/depot/raw/branch/versions/latest.json", {404, "absent", {}, {}});
  EXPECT_FALSE(mise_a_jour().verifier().ok());

  auto injoignable = reglages(certificats_->autorite.string());
  // Nothing is expected to listen on port 1, so the connection itself fails.
  injoignable.flux = "https://127.0.0.1:1/t/depot/raw/branch/versions/latest.json";
  auto m = MiseAJourAuto::creer(injoignable);
  ASSERT_TRUE(m.ok());
  EXPECT_FALSE(m.valeur().verifier().ok());

  auto http = reglages(certificats_->autorite.string());
  http.flux = "http://127.0.0.1/latest.json";
  EXPECT_FALSE(MiseAJourAuto::creer(http).ok());
  auto sans_cle = reglages(certificats_->autorite.string());
  sans_cle.cle_publique = "";
  EXPECT_FALSE(MiseAJourAuto::creer(sans_cle).ok());
}

TEST_F(MiseAJour, DownloadsReportsProgressVerifiesAndReplacesTheProgram) {
  const Publication publication{};
  publier(publication);
  const auto m = mise_a_jour();
  auto offre = m.verifier();
  ASSERT_TRUE(offre.ok() && offre.valeur().has_value());

  std::vector<json> evenements;
  auto paquet = m.telecharger(*offre.valeur(), [&](const json& e) { evenements.push_back(e); });
  ASSERT_TRUE(paquet.ok()) << paquet.erreur().message;
  // At least one Progress has to come between Started and Finished. The size is asserted first
  // because `front` and `back` need a filled vector.
  ASSERT_GE(evenements.size(), 3u);
  EXPECT_EQ(evenements.front(), (json{{"event", "Started"},
                                      {"data", {{"contentLength", publication.contenu.size()}}}}));
  EXPECT_EQ(evenements.back(), (json{{"event", "Finished"}}));
  std::uint64_t total = 0;
  // Skips the first and last events, which are not progress. Writing `i + 1 < size()` avoids the
  // unsigned wrap that `size() - 1` would give on an empty vector.
  for (std::size_t i = 1; i + 1 < evenements.size(); ++i) {
    ASSERT_EQ(evenements[i]["event"], "Progress");
    total += evenements[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  // Chunk sizes depend on how the bytes arrive, so only their sum is fixed. Each event counts its
  // own chunk, not a running total.
  EXPECT_EQ(total, publication.contenu.size());

  const auto installe = programme();
  ASSERT_TRUE(m.installer(paquet.valeur(), installe).ok());
  EXPECT_EQ(essai::lire_fichier(installe), publication.contenu);
  struct stat etat {};
  ASSERT_EQ(::stat(installe.c_str(), &etat), 0);
  // The mask drops the file type bits that `st_mode` also holds. The new program has to be as
  // executable as the 0755 one it replaces.
  EXPECT_EQ(etat.st_mode & 07777, 0755u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(installe.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(MiseAJour, RefusedPackagesReplaceNothing) {
  // A genuine signature over a small file, kept as text so that its trusted comment can be altered
  // without signing again. The lambda writes the file before `signer` reads it.
  const auto bon = essai::signer(
      *cles_,
      [&] {
        const auto f = dossier_->chemin() / "original";
        essai::ecrire_fichier(f, "programme 0.7.6");
        return f;
      }(),
      "tarvane 0.7.6 linux-x86_64");
  std::string edite = bon;
  // The search includes " linux" to land in the trusted comment, but only the five characters of
  // the version are replaced, giving "tarvane 0.7.7 linux-x86_64".
  edite.replace(edite.find("0.7.6 linux"), 5, "0.7.7");

  const auto port = std::to_string(serveur_->port());
  // Each case spoils one valid release. `motif` is a part of the expected message, so a package
  // refused for another reason than the intended one fails the test.
  const struct {
    const char* nom;
    std::function<void(Publication&)> changer;
    const char* motif;
  } cas[] = {
      {"tampered bytes", [](Publication& p) { p.servi = p.contenu + "modifie"; }, "does not match"},
      {"wrong key", [](Publication& p) { p.cles = autres_.get(); }, "another key"},
      {"edited trusted comment",
       [&](Publication& p) {
         // The content has to be the one `edite` was signed over, so that the file's signature
         // holds and only the comment's fails. The comment also names 0.7.7 against a feed at
         // 0.7.6, so expecting "trusted comment" and not "signed for" requires the signature to be
         // checked before the words.
         p.contenu = "programme 0.7.6";
         p.signature_editee = edite;
       },
       "trusted comment"},
      {"older build under a higher feed version",
       [](Publication& p) {
         // The package and its signature are genuine, only old. The feed's 0.8.0 calls for
         // "tarvane 0.8.0 linux-x86_64" while the signed comment says 0.7.4, and that comparison
         // is what stops the downgrade.
         p.version = "0.8.0";
         p.contenu = "programme 0.7.4";
         p.commentaire = "tarvane 0.7.4 linux-x86_64";
       },
       "signed for"},
      {"signed for another platform",
       [](Publication& p) { p.commentaire = "tarvane 0.7.6 windows-x86_64"; }, "signed for"},
      {"signed for another product",
       [](Publication& p) { p.commentaire = "autre 0.7.6 linux-x86_64"; }, "signed for"},
      {"default minisign comment",
       [](Publication& p) { p.commentaire = "timestamp:1767000000\tfile:paquet"; }, "signed for"},
      {"http package",
       [&](Publication& p) { p.url = "http://127.0.0.1:" + port + "/t/depot/paquet"; },
       "not https"},
      {"download cut", [](Publication& p) { p.couper_apres = 1000; }, "cut"},
  };
  for (const auto& c : cas) {
    // Built anew for each case, so that one case's changes do not reach the next.
    Publication publication;
    c.changer(publication);
    publier(publication);
    const auto m = mise_a_jour();
    const auto installe = programme();
    auto offre = m.verifier();
    // A bad signature or a cut transfer shows only once the package is fetched, so those cases
    // pass the check and must fail in `telecharger`.
    if (offre.ok() && offre.valeur().has_value()) {
      std::vector<json> evenements;
      auto paquet = m.telecharger(*offre.valeur(), [&](const json& e) { evenements.push_back(e); });
      ASSERT_FALSE(paquet.ok()) << c.nom;
      EXPECT_NE(paquet.erreur().message.find(c.motif), std::string::npos)
          << c.nom << ": " << paquet.erreur().message;
      // Started and Progress may already have been sent when the package is refused, but Finished
      // must not be, since a listener would take it for a success.
      for (const auto& e : evenements) EXPECT_NE(e["event"], "Finished") << c.nom;
    } else {
      // Refused at the check already (an http package address).
      ASSERT_FALSE(offre.ok()) << c.nom;
      EXPECT_NE(offre.erreur().message.find(c.motif), std::string::npos)
          << c.nom << ": " << offre.erreur().message;
    }
    EXPECT_EQ(essai::lire_fichier(installe), "programme 0.7.5") << c.nom;
  }
}

TEST_F(MiseAJour, ADirectDownloadOfAnHttpAddressIsRefused) {
  const auto m = mise_a_jour();
  // Built by hand to go around `verifier`, which would have refused the address: `telecharger` has
  // to check it by itself.
  const Offre offre{"0.7.6", "", std::nullopt, "http://127.0.0.1:1/paquet", "QQ=="};
  bool appele = false;
  EXPECT_FALSE(m.telecharger(offre, [&](const json&) { appele = true; }).ok());
  // Not even Started may be reported, so the refusal comes before the transfer begins.
  EXPECT_FALSE(appele);
}

TEST_F(MiseAJour, EveryRedirectHopMustStayOnHttps) {
  // A plain http server local to this test, so its request counts start at zero and show whether
  // the http hop was contacted.
  const auto clair = essai::ServeurHttps::clair();
  const auto m = mise_a_jour();
  const std::string flux = "/t/depot/raw/branch/versions/latest.json";
  // https -> http -> https, for the feed and for the package: refused at the plain hop,
  // which is never asked for anything.
  publier({});
  serveur_->definir("/rebond-flux", {302, "", {{"Location", clair->adresse("/retour-flux")}}});
  // The chain ends on the valid https feed, so a rule that looked only at the first and last
  // addresses would accept it.
  clair->definir("/retour-flux", {302, "", {{"Location", serveur_->adresse(flux)}}});
  auto feed = reglages(certificats_->autorite.string());
  feed.flux = serveur_->adresse("/rebond-flux");
  const auto par_http = MiseAJourAuto::creer(feed).valeur().verifier();
  ASSERT_FALSE(par_http.ok());
  // The message names the http address that was refused, not the https one that the settings gave.
  EXPECT_EQ(par_http.erreur().message,
            "the download left https: " + clair->adresse("/retour-flux"));

  Publication publication;
  publication.url = serveur_->adresse("/rebond-paquet");
  publier(publication);
  serveur_->definir("/rebond-paquet", {302, "", {{"Location", clair->adresse("/retour-paquet")}}});
  clair->definir("/retour-paquet", {302, "", {{"Location", serveur_->adresse("/t/depot/paquet")}}});
  auto offre = m.verifier();
  ASSERT_TRUE(offre.ok() && offre.valeur().has_value());
  // The server is shared with other tests and may have served this path already, so the count is
  // compared with this one and not with zero.
  const auto demandes = serveur_->requetes("/t/depot/paquet");
  const auto paquet = m.telecharger(*offre.valeur(), [](const json&) {});
  ASSERT_FALSE(paquet.ok());
  EXPECT_EQ(paquet.erreur().message,
            "the download left https: " + clair->adresse("/retour-paquet"));
  EXPECT_EQ(clair->requetes("/retour-flux") + clair->requetes("/retour-paquet"), 0);
  EXPECT_EQ(serveur_->requetes("/t/depot/paquet"), demandes);

  // Redirects that stay on https are followed, with a relative address too.
  serveur_->definir("/rebond-paquet", {307, "", {{"Location", "/t/depot/paquet"}}});
  // The same offer is used again and only the redirect has changed. The relative address resolves
  // against the https server, which still holds the signed package.
  const auto suivi = m.telecharger(*offre.valeur(), [](const json&) {});
  EXPECT_TRUE(suivi.ok()) << suivi.erreur().message;
}

TEST_F(MiseAJour, ACheckAndADownloadEndAtTheirTimeLimit) {
  // A server that sends one byte every 50 ms: each read succeeds, the whole takes seconds.
  publier({});
  auto lente = reglages(certificats_->autorite.string());
  // The limits apply to a whole check or download, not to a single read. The first check below
  // runs under the same 400 ms, with a server that answers at once.
  lente.delai_verification = std::chrono::milliseconds(400);
  lente.delai_telechargement = std::chrono::milliseconds(400);
  const auto m = MiseAJourAuto::creer(lente).valeur();
  const auto offre = m.verifier();
  ASSERT_TRUE(offre.ok() && offre.valeur().has_value()) << offre.erreur().message;

  // 200 bytes at 50 ms each last about 10 s. The limit should strike after some 8 bytes, and the 5
  // s bound below lies between the two, so waiting for the full body would fail the test.
  serveur_->definir("/t/depot/paquet",
                    {200, std::string(200, 'p'), {}, {}, std::chrono::milliseconds(50)});
  auto debut = std::chrono::steady_clock::now();
  const auto paquet = m.telecharger(*offre.valeur(), [](const json&) {});
  ASSERT_FALSE(paquet.ok());
  EXPECT_EQ(paquet.erreur().message,
            "the transfer from " + offre.valeur()->url + " took longer than 400 ms");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));

  const auto flux = serveur_->adresse("/t/depot/raw/branch/versions/latest.json");
  // These 37 bytes last about 1.85 s, over the limit but under the 5 s bound, so here it is the
  // exact message that proves the limit was applied.
  serveur_->definir(
      "/t/depot/raw/branch/versions/latest.json",
      {200, R"({"version": "0.7.5", "platforms": {}})", {}, {}, std::chrono::milliseconds(50)});
  debut = std::chrono::steady_clock::now();
  const auto verification = m.verifier();
  ASSERT_FALSE(verification.ok());
  EXPECT_EQ(verification.erreur().message,
            "the transfer from " + flux + " took longer than 400 ms");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));
}

TEST_F(MiseAJour, ASystemPackageIsNotReplacedInPlace) {
  // Made by hand, with no download or signature, because the refusal depends on the destination
  // alone.
  const Paquet paquet{"0.7.6", {'x'}};
  const auto m = mise_a_jour();
  // The test creates neither file, so the refusal has to hold whether or not the machine has one
  // there.
  for (const char* chemin : {"/usr/bin/tarvane", "/usr/local/bin/tarvane"}) {
    const auto r = m.installer(paquet, chemin);
    ASSERT_FALSE(r.ok()) << chemin;
    EXPECT_NE(r.erreur().message.find("not supported"), std::string::npos) << r.erreur().message;
  }
  const auto dossier = dossier_->chemin() / "un-dossier";
  std::filesystem::create_directory(dossier);
  const auto r = m.installer(paquet, dossier);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.erreur().message.find("not supported"), std::string::npos);
  // A refused destination must be left as it was, not removed or replaced by a file.
  EXPECT_TRUE(std::filesystem::is_directory(dossier));
}

TEST_F(MiseAJour, AProgramInstalledWithItsMetainfoIsNotReplacedWhereverItsTreeIs) {
  // The tree lies under the test's directory, not at the system's root, so a rule based on fixed
  // paths such as /usr/bin would miss it. What marks the program as packaged is the metainfo file
  // in the neighbouring `share` directory.
  const auto bin = dossier_->chemin() / "usr" / "bin";
  const auto metainfo = dossier_->chemin() / "usr" / "share" / "metainfo";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(metainfo);
  const auto programme = bin / "tarvane";
  // The temporary stream is closed at the end of the statement, so the content is written before
  // the file is examined.
  std::ofstream(programme) << "programme";
  std::filesystem::permissions(programme, std::filesystem::perms::owner_all);
  EXPECT_TRUE(remplacable(programme, "fr.quobrane.ferrowvolets").ok());  // alone: self-contained

  std::ofstream(metainfo / "fr.quobrane.ferrowvolets.metainfo.xml") << "<component/>";
  const auto r = remplacable(programme, "fr.quobrane.ferrowvolets");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.erreur().message.find("not supported"), std::string::npos) << r.erreur().message;
  // The identifier selects the metainfo file to look for, so the one present does not block a
  // program with another identifier.
  EXPECT_TRUE(remplacable(programme, "fr.autre.programme").ok());  // another program's files
}

}  // namespace
}  // namespace cadriciel::majauto
