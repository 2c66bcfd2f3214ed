// The self-update's platform-free rules, over a stand-in for the platform's requests: they
// run the same on Linux and, built for Windows, under wine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "majauto/flux.hpp"
#include "majauto/installation.hpp"
#include "majauto/majauto.hpp"
#include "majauto/transfert.hpp"
#include "session_fausse.hpp"

namespace cadriciel::majauto {
namespace {

// The address most transfers here start from; the redirect chain adds a number to it.
const std::string kA = "https://code.exemple.fr/a";

// The limit of 100 bytes is what the cases with 101 bytes below go just beyond.
OptionsTransfert options(const essai::ServeurFaux& serveur) {
  OptionsTransfert o;
  o.ouvrir_session = serveur.ouvrir();
  o.limite = 100;
  return o;
}

TEST(Https, OnlyAbsoluteHttpsAddressesWithAHost) {
  // Accepted forms include a scheme in capitals, a missing path, a port, an IPv6 address in
  // brackets and a user name before the host.
  for (const char* oui :
       {"https://code.exemple.fr/t/paquet", "HTTPS://exemple.fr", "https://exemple.fr:8443/x?y#z",
        "https://127.0.0.1:1/", "https://[::1]:443/p", "https://moi@exemple.fr/p"})
    EXPECT_TRUE(est_https(oui)) << oui;
  // Refused forms include an empty host, a leading or inner space, a backslash, a port above 65535
  // or with a letter in it, an unclosed bracket, a byte outside ASCII, a line break and an address
  // without its scheme.
  for (const char* non :
       {"http://exemple.fr/", "file:///etc/passwd", "https:///chemin", "https://",
        "https:exemple.fr", " https://exemple.fr", "https://exemple.fr/a b",
        "https://exemple.fr\\@autre.fr/", "https://exemple.fr:99999/", "https://exemple.fr:8o/",
        "https://[::1/", "https://ex\xc3\xa9.fr/", "https://a\nb.fr/", "//exemple.fr/", ""})
    EXPECT_FALSE(est_https(non)) << non;
}

// Follows the hop counter of `recevoir` on both sides of its bound, then the check made on each
// new address.
TEST(Transfert, EveryRedirectHopIsCheckedAndTheChainIsBounded) {
  essai::ServeurFaux serveur;
  // Ten hops reach the file; the eleventh is one too many.
  for (int i = 0; i < 11; ++i)
    serveur.definir(kA + std::to_string(i), {302, "", kA + std::to_string(i + 1)});
  // Replaces the redirect the loop put at a10. From a0, ten redirects are followed and the
  // eleventh request gets the file.
  serveur.definir(kA + "10", {200, "contenu"});
  const auto texte = recevoir_texte(kA + "0", options(serveur));
  ASSERT_TRUE(texte.ok()) << texte.erreur().message;
  EXPECT_EQ(texte.valeur(), "contenu");
  // Now a10 redirects as well: it is met with ten hops already made, so the transfer fails before
  // a11 is asked for.
  serveur.definir(kA + "10", {307, "", kA + "11"});
  serveur.definir(kA + "11", {200, "trop loin"});
  const auto trop = recevoir_texte(kA + "0", options(serveur));
  ASSERT_FALSE(trop.ok());
  EXPECT_EQ(trop.erreur().message, "too many redirects from " + kA + "0");

  // A hop to plain http stops the transfer before it is asked for.
  essai::ServeurFaux fuite;
  // The plain http address has a reply ready, so a transfer that went on to it would succeed and
  // fail this test.
  fuite.definir(kA, {301, "", "https://code.exemple.fr/b"});
  fuite.definir("https://code.exemple.fr/b", {308, "", "http://code.exemple.fr/c"});
  fuite.definir("http://code.exemple.fr/c", {200, "piege"});
  const auto r = recevoir_texte(kA, options(fuite));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur().message, "the download left https: http://code.exemple.fr/c");
  // The list of requests shows that the check comes before the sending: the http address is not in
  // it.
  EXPECT_EQ(fuite.demandes(), (std::vector<std::string>{kA, "https://code.exemple.fr/b"}));

  // Nothing at all is asked of an address that is not https.
  EXPECT_FALSE(recevoir_texte("http://code.exemple.fr/c", options(fuite)).ok());
  // Still the two requests from before: the starting address is checked before a session is
  // opened.
  EXPECT_EQ(fuite.demandes().size(), 2u);
}

TEST(Transfert, StatusesLengthsAndRedirectsWithoutAnAddressAreErrors) {
  // The reply's fields are status, body, redirect address, announced length, no length, blocked. A
  // missing redirect address and an empty one are told apart. An announced 101 fails against the
  // limit of 100 before any body is read; 10 bytes announced as 4 fail while reading, and 4
  // announced as 10 fail at the end.
  const struct {
    const char* nom;
    essai::ReponseFausse reponse;
    std::string message;
  } cas[] = {
      {"not found", {404, "absent"}, "HTTP 404 from " + kA},
      {"redirect without address", {302, ""}, "a redirect without an address from " + kA},
      {"unreadable redirect", {302, "", ""}, "an invalid redirect from " + kA},
      {"announced beyond the limit", {200, "x", {}, 101}, "the download is too large: " + kA},
      {"longer than announced",
       {200, "0123456789", {}, 4},
       "the download is larger than announced: " + kA},
      {"longer than the limit",
       {200, std::string(101, 'x'), {}, {}, true},
       "the download is larger than announced: " + kA},
      {"shorter than announced", {200, "0123", {}, 10}, "the download was cut: " + kA},
  };
  for (const auto& c : cas) {
    // A new server for each case, so that `kA` holds that case's reply alone.
    essai::ServeurFaux serveur;
    serveur.definir(kA, c.reponse);
    const auto r = recevoir_texte(kA, options(serveur));
    ASSERT_FALSE(r.ok()) << c.nom;
    EXPECT_EQ(r.erreur().message, c.message) << c.nom;
  }
  essai::ServeurFaux serveur;
  // Without an announced length there is nothing to compare the 13 bytes with; the limit alone
  // applies and the transfer succeeds.
  serveur.definir(kA, {200, "sans longueur", {}, {}, true});
  const auto r = recevoir_texte(kA, options(serveur));
  ASSERT_TRUE(r.ok()) << r.erreur().message;
  EXPECT_EQ(r.valeur(), "sans longueur");
}

// The reply's body blocks until the transfer's token is cancelled, so a transfer that ends at all
// shows that the cancellation reached the reading.
TEST(Transfert, TheWholeTransferEndsAtItsLimitOrWhenCancelled) {
  essai::ServeurFaux serveur;
  serveur.definir(kA, {200, "jamais", {}, {}, false, true});
  auto o = options(serveur);
  // Not a whole number of seconds, so the message gives it in milliseconds.
  o.delai = std::chrono::milliseconds(300);
  const auto debut = std::chrono::steady_clock::now();
  const auto r = recevoir_texte(kA, o);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur().message, "the transfer from " + kA + " took longer than 300 ms");
  EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(300));

  // The caller's token cancels it long before its limit.
  Annulation annulation;
  o.annulation = &annulation;
  o.delai = std::chrono::minutes(1);
  std::thread annuleur([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    annulation.annuler();
  });
  const auto annule = recevoir_texte(kA, o);
  // Joined before the assertions: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the program.
  annuleur.join();
  ASSERT_FALSE(annule.ok());
  // The limit has not passed, so the reading's own error is reported instead of the one about the
  // time.
  EXPECT_EQ(annule.erreur().message, "the download was cut: cancelled");
  // Far below the one-minute limit, with room for a slow machine: it is the token that ended the
  // transfer.
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(20));
}

TEST(Annulation, WatchersAreToldOnceAndNotAfterTheirWatchEnds) {
  Annulation annulation;
  int vus = 0;
  int oublies = 0;
  // The returned object is the watch itself: it must be kept, because the watch ends when it is
  // destroyed.
  auto veille = annulation.surveiller([&] { ++vus; });
  {
    // Destroyed at the closing brace, before the cancellation, so its counter must stay at 0.
    auto courte = annulation.surveiller([&] { ++oublies; });
  }
  annulation.annuler();
  // A second cancellation must not tell the watcher again: `vus` stays at 1.
  annulation.annuler();
  EXPECT_EQ((std::pair{vus, oublies}), (std::pair{1, 0}));
  // Watching a cancelled token is told at once.
  auto tard = annulation.surveiller([&] { ++vus; });
  EXPECT_EQ(vus, 2);
  EXPECT_TRUE(annulation.annulee());
}

TEST(Installateur, ThePackageKindDecidesHowItRunsInPassiveMode) {
  const std::vector<std::uint8_t> msi{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0};
  const std::vector<std::uint8_t> exe{'M', 'Z', 0x90, 0};
  EXPECT_EQ(genre_installateur(msi).valeur(), GenreInstallateur::msi);
  EXPECT_EQ(genre_installateur(exe).valeur(), GenreInstallateur::programme);
  // An empty package, a script and starts that are cut short are errors: the lone 'M' and the last
  // three bytes match the beginning of a known kind but not enough of it.
  for (const std::vector<std::uint8_t>& autre :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'M'},
        std::vector<std::uint8_t>{'#', '!', '/', 'b'}, std::vector<std::uint8_t>{0xD0, 0xCF, 0x11}})
    EXPECT_FALSE(genre_installateur(autre).ok());

  EXPECT_EQ(nom_installateur(GenreInstallateur::msi, "0.7.6"), "tarvane-0.7.6-installation.msi");
  EXPECT_EQ(nom_installateur(GenreInstallateur::programme, "0.7.6"),
            "tarvane-0.7.6-installation.exe");
  // The directory has a space in its name, yet the path stays one unquoted argument; quoting is
  // left to `ligne_de_commande`.
  const std::filesystem::path fichier = L"C:\\Temp\\tarvane maj\\tarvane-0.7.6-installation.msi";
  EXPECT_EQ(
      commande_installateur(GenreInstallateur::msi, fichier, L"C:\\Windows\\System32\\msiexec.exe"),
      (std::vector<std::wstring>{L"C:\\Windows\\System32\\msiexec.exe", L"/i", fichier.wstring(),
                                 L"/passive"}));
  // The kind decides, not the file's extension: the same .msi path is run directly here, and the
  // msiexec path is not used.
  EXPECT_EQ(commande_installateur(GenreInstallateur::programme, fichier, L"msiexec.exe"),
            (std::vector<std::wstring>{fichier.wstring(), L"/passive"}));
}

TEST(Installateur, TheCommandLineReadsBackAsGiven) {
  // An argument without spaces keeps its backslashes as they are, and an empty one needs quotes to
  // exist at all. Inside quotes, backslashes before a quote are doubled: a final one becomes two,
  // or it would escape the closing quote, and two before an inner quote become four, plus one for
  // the quote itself.
  const struct {
    std::vector<std::wstring> arguments;
    std::wstring ligne;
  } cas[] = {
      {{L"C:\\a\\b.exe", L"/passive"}, L"C:\\a\\b.exe /passive"},
      {{L"C:\\Program Files\\b.exe", L"/i"}, L"\"C:\\Program Files\\b.exe\" /i"},
      {{L"a", L""}, L"a \"\""},
      {{L"dit \"oui\""}, L"\"dit \\\"oui\\\"\""},
      {{L"C:\\dossier avec\\"}, L"\"C:\\dossier avec\\\\\""},
      {{L"a\\\\\"b c"}, L"\"a\\\\\\\\\\\"b c\""},
  };
  for (const auto& c : cas) EXPECT_EQ(ligne_de_commande(c.arguments), c.ligne);
}

TEST(Reglages, TheWindowsInstallModeIsPassive) {
  const nlohmann::json base{{"endpoints", {"https://code.exemple.fr/latest.json"}},
                            {"pubkey", "Q0xF"}};
  // The first check has no "windows" entry, which is accepted just as the explicit "passive" is.
  auto arbre = base;
  EXPECT_TRUE(Reglages::depuis_json(arbre, "0.7.5").ok());
  arbre["windows"] = {{"installMode", "passive"}};
  EXPECT_TRUE(Reglages::depuis_json(arbre, "0.7.5").ok());
  // Another mode, a string where an object belongs, and a number where a string belongs: each is
  // refused, not replaced by a default.
  for (const nlohmann::json& faux :
       {nlohmann::json{{"installMode", "quiet"}}, nlohmann::json("passive"),
        nlohmann::json{{"installMode", 1}}}) {
    arbre["windows"] = faux;
    EXPECT_FALSE(Reglages::depuis_json(arbre, "0.7.5").ok()) << faux.dump();
  }
}

}  // namespace
}  // namespace cadriciel::majauto
