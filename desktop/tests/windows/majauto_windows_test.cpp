// The self-update's Windows side under wine: the plugin checks, downloads and verifies over
// the platform-free rules (through a stand-in for the requests), then starts the verified
// installer in passive mode and ends the program with 0, without answering; a package whose
// signature does not match is never started. Also WinHTTP's own refusals.
#include <gtest/gtest.h>
#include <sodium.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "faux.hpp"
#include "majauto/greffon.hpp"
#include "majauto/requete.hpp"
#include "majauto/transfert.hpp"
#include "session_fausse.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::string kFlux = "https://code.exemple.fr/t/raw/branch/versions/latest.json";
const std::string kPaquet = "https://code.exemple.fr/t/releases/tarvane-0.7.6-setup.exe";

// The encoded length counts the terminating null that libsodium writes, so the buffer is one
// longer than the text and is cut by one afterwards. For 3 bytes the buffer holds 5, and 4
// characters remain.
std::string base64(const std::string& octets) {
  std::string texte(sodium_base64_ENCODED_LEN(octets.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(texte.data(), texte.size(),
                    reinterpret_cast<const unsigned char*>(octets.data()), octets.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  texte.resize(texte.size() - 1);
  return texte;
}

// Binary mode keeps the bytes as they are, without line-end translation on Windows. A file that
// cannot be opened gives an empty string, not an error, so callers check the content.
std::string lire(const fs::path& chemin) {
  std::ifstream flot(chemin, std::ios::binary);
  std::stringstream texte;
  texte << flot.rdbuf();
  return texte.str();
}

// A minisign key pair made here with libsodium, and signatures in minisign's prehashed form.
struct Cles {
  unsigned char publique[crypto_sign_PUBLICKEYBYTES];
  unsigned char secrete[crypto_sign_SECRETKEYBYTES];
  // Eight bytes, which the public key's comment line shows as hexadecimal in reverse order. Every
  // Cles carries the same ones, so a signature from another pair differs by its key and not by its
  // identifier.
  std::string identifiant = "\x01\x02\x03\x04\x05\x06\x07\x08";

  Cles() { crypto_sign_keypair(publique, secrete); }

  // The encoded part is 2 + 8 + 32 = 42 bytes: the algorithm mark, the identifier and the raw
  // public key, which gives 56 base64 characters.
  std::string fichier_publique() const {
    return "untrusted comment: minisign public key 0807060504030201\n" +
           base64("Ed" + identifiant + std::string(reinterpret_cast<const char*>(publique), 32)) +
           "\n";
  }

  // Two signatures are made. The first covers the 64-byte BLAKE2b hash of the data; the second
  // covers the first signature followed by the trusted comment, so neither can be swapped without
  // breaking it. The mark here is "ED", for prehashed data, while the public key keeps "Ed".
  std::string signer(const std::string& donnees, const std::string& commentaire) const {
    unsigned char empreinte[64];
    crypto_generichash(empreinte, sizeof empreinte,
                       reinterpret_cast<const unsigned char*>(donnees.data()), donnees.size(),
                       nullptr, 0);
    unsigned char signature[64];
    crypto_sign_detached(signature, nullptr, empreinte, sizeof empreinte, secrete);
    const std::string sig(reinterpret_cast<const char*>(signature), 64);
    const std::string globale_message = sig + commentaire;
    unsigned char globale[64];
    crypto_sign_detached(globale, nullptr,
                         reinterpret_cast<const unsigned char*>(globale_message.data()),
                         globale_message.size(), secrete);
    return "untrusted comment: signature\n" + base64("ED" + identifiant + sig) +
           "\ntrusted comment: " + commentaire + "\n" +
           base64(std::string(reinterpret_cast<const char*>(globale), 64)) + "\n";
  }
};

// Looks in the test program's own folder, so the result does not depend on the current directory.
fs::path a_cote(const wchar_t* nom) {
  wchar_t chemin[MAX_PATH];
  GetModuleFileNameW(nullptr, chemin, MAX_PATH);
  return fs::path(chemin).parent_path() / nom;
}

class MiseAJourWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    installateur_ = lire(a_cote(L"installateur-essai.exe"));
    ASSERT_TRUE(installateur_.starts_with("MZ"));
    // The process id keeps the marker of two runs at the same time apart. A leftover under the
    // same name is removed, since the tests take the file's mere existence as proof that the
    // installer ran.
    marque_ =
        fs::temp_directory_path() / ("tarvane-marque-" + std::to_string(GetCurrentProcessId()));
    fs::remove(marque_);
    // A started installer inherits this environment, and that is how it learns where to write its
    // arguments.
    SetEnvironmentVariableW(L"TARVANE_ESSAI_MARQUE", marque_.c_str());
  }
  void TearDown() override { fs::remove(marque_); }

  // The feed offers 0.7.6 for Windows, with `signature` for the package `paquet`.
  void publier(const std::string& paquet, const std::string& signature) {
    // The feed carries the whole multi-line signature text as one base64 string, although two of
    // its lines are base64 already.
    const json flux{
        {"version", "0.7.6"},
        {"notes", "- Notes"},
        {"pub_date", nullptr},
        {"platforms", {{"windows-x86_64", {{"url", kPaquet}, {"signature", base64(signature)}}}}}};
    serveur_.definir(kFlux, {200, flux.dump()});
    serveur_.definir(kPaquet, {200, paquet});
  }

  std::unique_ptr<cadriciel::majauto::GreffonMiseAJour> brancher() {
    registre_.commandes_.clear();
    cadriciel::majauto::Reglages reglages;
    reglages.flux = kFlux;
    reglages.cle_publique = base64(cles_.fichier_publique());
    reglages.version_actuelle = "0.7.5";
    reglages.ouvrir_session = serveur_.ouvrir();
    auto m = cadriciel::majauto::MiseAJourAuto::creer(reglages);
    EXPECT_TRUE(m.ok()) << m.erreur().message;
    auto g = std::make_unique<cadriciel::majauto::GreffonMiseAJour>(
        std::move(m).valeur(), fs::path(L"C:\\Tarvane\\tarvane.exe"));
    EXPECT_TRUE(g->enregistrer(registre_).ok());
    EXPECT_TRUE(g->demarrer(application_).ok());
    return g;
  }

  // Runs "check" and returns the rid from its answer, which "download_and_install" needs to name
  // the update found.
  std::uint32_t verifier() {
    const auto [ok, texte] = registre_.appeler(appel_, "check");
    EXPECT_TRUE(ok) << texte;
    return json::parse(texte)["rid"].get<std::uint32_t>();
  }

  Cles cles_;
  std::string installateur_;
  fs::path marque_;
  essai::ServeurFaux serveur_;
  essai::FauxRegistre registre_;
  essai::FausseApplication application_;
  // Built from application_, so it must stay declared after it: members are initialised in
  // declaration order.
  essai::FauxAppel appel_{application_};
};

TEST_F(MiseAJourWindows, TheVerifiedInstallerRunsInPassiveModeAndTheProgramEndsWithZero) {
  publier(installateur_, cles_.signer(installateur_, "tarvane 0.7.6 windows-x86_64"));
  essai::Resultat reponse;  // outlives the plugin, which keeps the request unanswered
  {
    const auto g = brancher();
    const auto rid = verifier();
    // The command is taken from the registry and called directly, with a reply object the test can
    // inspect, because success here means that no reply comes.
    registre_.commandes_.at("download_and_install")(
        appel_, {{"rid", rid}, {"onEvent", "__CANAL__:1"}}, reponse.reponse());
    ASSERT_EQ(application_.attendreFin(std::chrono::seconds(30)), std::optional<int>(0));
    {
      std::lock_guard garde(reponse.verrou);
      EXPECT_FALSE(reponse.valeur.has_value()) << "the install request answered the page";
    }
    // The installer, started on its own, writes down its arguments.
    for (int i = 0; i < 300 && !fs::exists(marque_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(lire(marque_), "/passive\n");
    std::lock_guard garde(appel_.verrou_messages_);
    ASSERT_FALSE(appel_.messages_.empty());
    EXPECT_EQ(appel_.messages_.back().second["event"], "Finished");
  }
  // One request for the feed, then one for the package: installing did not ask for the feed again.
  EXPECT_EQ(serveur_.demandes(), (std::vector<std::string>{kFlux, kPaquet}));
}

TEST_F(MiseAJourWindows, APackageWhoseSignatureDoesNotMatchIsNeverStarted) {
  const Cles autres;
  // The first two cases break the signature itself, by the key or by one extra byte "x" in the
  // signed data. In the third the signature is valid, and only the platform named in its trusted
  // comment is wrong.
  const struct {
    const char* nom;
    std::string signature;
    std::string message;
  } cas[] = {
      {"another key", autres.signer(installateur_, "tarvane 0.7.6 windows-x86_64"),
       "the package signature does not match"},
      {"another package", cles_.signer(installateur_ + "x", "tarvane 0.7.6 windows-x86_64"),
       "the package signature does not match"},
      {"signed for Linux", cles_.signer(installateur_, "tarvane 0.7.6 linux-x86_64"),
       "the package is signed for \"tarvane 0.7.6 linux-x86_64\", not for \"tarvane 0.7.6 "
       "windows-x86_64\""},
  };
  for (const auto& c : cas) {
    publier(installateur_, c.signature);
    const auto g = brancher();
    const auto [ok, texte] = registre_.appeler(appel_, "download_and_install",
                                               {{"rid", verifier()}, {"onEvent", "__CANAL__:1"}});
    EXPECT_FALSE(ok) << c.nom;
    EXPECT_EQ(texte, c.message) << c.nom;
    // A zero wait reads the state as it stands: no end of the program has been asked for.
    EXPECT_EQ(application_.attendreFin(std::chrono::milliseconds(0)), std::nullopt) << c.nom;
  }
  // Gives an installer started by mistake time to leave its marker, without which its absence
  // below would prove little.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(fs::exists(marque_));
}

TEST_F(MiseAJourWindows, WinHttpRefusesWhatTheRulesCannotReach) {
  cadriciel::majauto::OptionsTransfert options;
  options.delai = std::chrono::seconds(20);
  // Nobody listens on port 1; a plain http server is not asked at all.
  const auto ferme = cadriciel::majauto::recevoir_texte("https://127.0.0.1:1/latest.json", options);
  ASSERT_FALSE(ferme.ok());
  // Only the start is compared, as the rest of the message holds the cause of the failure.
  EXPECT_TRUE(ferme.erreur().message.starts_with("cannot reach https://127.0.0.1:1/latest.json: "))
      << ferme.erreur().message;
  // The port is still closed, yet the error must name the unreadable file, so this failure is
  // reported ahead of the connection's.
  options.autorites = "C:\\absent\\autorites.pem";
  const auto sans = cadriciel::majauto::recevoir_texte("https://127.0.0.1:1/", options);
  ASSERT_FALSE(sans.ok());
  EXPECT_EQ(sans.erreur().message,
            "cannot read the certificate authorities: C:\\absent\\autorites.pem");
}

}  // namespace

// A real check and download over WinHTTP, from the local https server essai_windows.py starts
// (its feed address, release key and certificate authorities in the environment).
TEST_F(MiseAJourWindows, ChecksDownloadsAndInstallsFromAnHttpsServerOverWinHttp) {
  // getenv gives null for an unset variable, from which a std::string must not be built; it
  // becomes an empty string here.
  const auto variable = [](const char* nom) {
    const char* valeur = std::getenv(nom);
    return std::string(valeur ? valeur : "");
  };
  if (variable("TARVANE_ESSAI_FLUX").empty())
    GTEST_SKIP() << "needs the https server of essai_windows.py";
  cadriciel::majauto::Reglages reglages;
  reglages.flux = variable("TARVANE_ESSAI_FLUX");
  reglages.cle_publique = variable("TARVANE_ESSAI_CLE");
  reglages.autorites = variable("TARVANE_ESSAI_AUTORITES");
  reglages.version_actuelle = "0.7.5";
  auto m = cadriciel::majauto::MiseAJourAuto::creer(reglages);
  ASSERT_TRUE(m.ok()) << m.erreur().message;

  // The feed's first address redirects (relatively), the package's too (absolutely).
  const auto offre = m.valeur().verifier();
  ASSERT_TRUE(offre.ok()) << offre.erreur().message;
  // Two levels to check: the request succeeded, and it found an update. Both must hold before the
  // offer is dereferenced.
  ASSERT_TRUE(offre.valeur().has_value());
  EXPECT_EQ(offre.valeur()->version, "0.7.6");
  std::vector<json> evenements;
  const auto paquet =
      m.valeur().telecharger(*offre.valeur(), [&](const json& e) { evenements.push_back(e); });
  ASSERT_TRUE(paquet.ok()) << paquet.erreur().message;
  EXPECT_EQ(std::string(paquet.valeur().octets.begin(), paquet.valeur().octets.end()),
            installateur_);
  // At least one event must come between "Started" and "Finished".
  ASSERT_GE(evenements.size(), 3u);
  EXPECT_EQ(evenements.front(),
            (json{{"event", "Started"}, {"data", {{"contentLength", installateur_.size()}}}}));
  EXPECT_EQ(evenements.back(), (json{{"event", "Finished"}}));
  const auto suite = m.valeur().installer(paquet.valeur(), L"C:\\Tarvane\\tarvane.exe");
  ASSERT_TRUE(suite.ok()) << suite.erreur().message;
  // installer only returns what the caller has to do next, so the test process goes on and can
  // wait for the marker.
  EXPECT_EQ(suite.valeur(), cadriciel::majauto::Suite::quitter);
  for (int i = 0; i < 300 && !fs::exists(marque_); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(lire(marque_), "/passive\n");

  // The server is trusted through the given authorities only, and a hop to http is refused.
  cadriciel::majauto::OptionsTransfert options;
  // The same feed answered above with the right authorities, so these two failures come from the
  // trust settings alone.
  for (const std::string& autorites : {std::string(), variable("TARVANE_ESSAI_AUTRE_AUTORITE")}) {
    options.autorites = autorites;
    const auto r = cadriciel::majauto::recevoir_texte(reglages.flux, options);
    ASSERT_FALSE(r.ok()) << autorites;
    EXPECT_TRUE(r.erreur().message.starts_with("cannot reach " + reglages.flux + ": "))
        << r.erreur().message;
  }
  // The right authorities are put back, so that the refusal below comes from the redirect and not
  // from the certificate.
  options.autorites = reglages.autorites;
  const auto fuite = cadriciel::majauto::recevoir_texte(variable("TARVANE_ESSAI_FUITE"), options);
  ASSERT_FALSE(fuite.ok());
  EXPECT_TRUE(fuite.erreur().message.starts_with("the download left https: http://"))
      << fuite.erreur().message;

  // A body that does not come: the whole transfer's limit cuts the waiting read.
  options.delai = std::chrono::seconds(2);
  const auto lent = variable("TARVANE_ESSAI_LENT");
  const auto debut = std::chrono::steady_clock::now();
  const auto tard = cadriciel::majauto::recevoir_texte(lent, options);
  ASSERT_FALSE(tard.ok());
  EXPECT_EQ(tard.erreur().message, "the transfer from " + lent + " took longer than 2 s");
  // The bound lies well above the 2 s limit to allow for a slow machine, while still showing that
  // the read was cut. The steady clock is not moved by changes to the system time.
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(15));
}
