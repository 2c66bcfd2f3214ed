// The three plugins and the queries, driven command by command.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

#include "faux.hpp"
#include "majauto/greffon.hpp"
#include "outils_essai.hpp"
#include "ouvreur/ouvreur.hpp"
#include "relance/relance.hpp"
#include "requetes/requetes.hpp"

namespace {

using nlohmann::json;
// The one address in the opener's scope, and the base of the near misses tried against it.
const std::string kPage = "https://code.exemple.fr/equipe/depot/src/branch/versions";

// Checks that a refused request never reaches the launcher, whatever the reason for the refusal.
TEST(Ouvreur, OpensOnlyWhatTheScopeAdmits) {
  std::vector<std::string> ouvertes;
  // The launcher is replaced by one that records the address, so no browser opens and the test can
  // see exactly what would have been opened.
  cadriciel::ouvreur::GreffonOuvreur greffon({kPage}, [&](const std::string& adresse) {
    ouvertes.push_back(adresse);
    return cadriciel::Resultat<void>();
  });
  essai::FauxRegistre registre;
  ASSERT_TRUE(greffon.enregistrer(registre).ok());
  essai::FausseApplication application;
  essai::FauxAppel appel(application);

  EXPECT_TRUE(registre.appeler(appel, "open_url", {{"url", kPage}}).first);
  // An added slash, another scheme, a leading space, a missing url and a number in its place: the
  // scope matches the whole address, not its beginning, and malformed arguments are refused as
  // well.
  for (const json& args : {json{{"url", kPage + "/"}}, json{{"url", "file:///etc/passwd"}},
                           json{{"url", " " + kPage}}, json::object(), json{{"url", 3}}}) {
    const auto [ok, texte] = registre.appeler(appel, "open_url", args);
    EXPECT_FALSE(ok) << args.dump();
    // The error must name the command, so the page can tell which call was refused.
    EXPECT_NE(texte.find("plugin:opener|open_url"), std::string::npos) << texte;
  }
  // The address itself is admitted here, so the refusal comes from "with", the choice of a
  // program.
  const auto avec = registre.appeler(appel, "open_url", {{"url", kPage}, {"with", "firefox"}});
  EXPECT_FALSE(avec.first);
  EXPECT_NE(avec.second.find("not supported"), std::string::npos);
  // Both names are registered and answer, otherwise the text would be "unregistered".
  for (const char* nom : {"open_path", "reveal_item_in_dir"}) {
    const auto [ok, texte] = registre.appeler(appel, nom, {{"path", "/etc"}});
    EXPECT_FALSE(ok);
    EXPECT_NE(texte.find("not supported"), std::string::npos);
  }
  // One entry for the one admitted call: none of the refusals above opened anything.
  EXPECT_EQ(ouvertes, std::vector<std::string>{kPage});
  EXPECT_NE(greffon.scriptPage().find("plugin:opener|open_url"), std::string::npos);
}

// The launcher's error is compared whole, so it must reach the page unchanged and with no prefix.
TEST(Ouvreur, ALaunchFailureReachesThePage) {
  cadriciel::ouvreur::GreffonOuvreur greffon({kPage}, [](const std::string&) {
    return cadriciel::Resultat<void>(cadriciel::erreur("no handler"));
  });
  essai::FauxRegistre registre;
  ASSERT_TRUE(greffon.enregistrer(registre).ok());
  essai::FausseApplication application;
  essai::FauxAppel appel(application);
  EXPECT_EQ(registre.appeler(appel, "open_url", {{"url", kPage}}),
            (std::pair<bool, std::string>{false, "no handler"}));
}

// Covers the successful restart: which path is started, at what moment, and with what code this
// program ends.
TEST(Relance, RestartsTheProgramFromThePathGivenAtStart) {
  const auto courant = cadriciel::relance::executable_courant();
  ASSERT_TRUE(courant.ok());
  // Compares against the link itself, so the test holds wherever the test binary is built.
  EXPECT_EQ(courant.valeur(), std::filesystem::read_symlink("/proc/self/exe"));

  essai::FausseApplication application;
  // Each start is kept with the value of cede_ at that moment, which shows whether it happened
  // inside ceder.
  std::vector<std::pair<std::filesystem::path, bool>> demarres;
  cadriciel::relance::GreffonRelance greffon("/opt/tarvane/tarvane",
                                             [&](const std::filesystem::path& p) {
                                               demarres.emplace_back(p, application.cede_);
                                               return cadriciel::Resultat<void>();
                                             });
  essai::FauxRegistre registre;
  ASSERT_TRUE(greffon.enregistrer(registre).ok());
  essai::FauxAppel appel(application);
  // Whatever the page sends, the path is the one resolved at start; the new program starts
  // once this one has given up its place in the session, so that it does not hand over to it.
  EXPECT_TRUE(registre.appeler(appel, "restart", {{"path", "/bin/sh"}}).first);
  // One start, with the plugin's own path and not "/bin/sh", while the session's place was given
  // up.
  EXPECT_EQ(demarres,
            (std::vector<std::pair<std::filesystem::path, bool>>{{"/opt/tarvane/tarvane", true}}));
  // An empty optional is not equal to 0, so this also proves that quitter was called.
  EXPECT_EQ(application.code_, 0);
}

// Checks that no error path quits: neither a failed start nor a badly typed exit code may end the
// program.
TEST(Relance, AFailedStartKeepsTheProgramRunningAndExitTakesItsCode) {
  cadriciel::relance::GreffonRelance greffon(
      "/opt/tarvane/tarvane", [](const std::filesystem::path&) {
        return cadriciel::Resultat<void>(cadriciel::erreur("cannot restart"));
      });
  essai::FauxRegistre registre;
  ASSERT_TRUE(greffon.enregistrer(registre).ok());
  essai::FausseApplication application;
  essai::FauxAppel appel(application);
  EXPECT_FALSE(registre.appeler(appel, "restart").first);
  // Still empty: the handler returned on the failed start before reaching quitter.
  EXPECT_FALSE(application.code_.has_value());
  // The text "3" is not converted to a number; the command fails and the program stays.
  EXPECT_FALSE(registre.appeler(appel, "exit", {{"code", "3"}}).first);
  EXPECT_FALSE(application.code_.has_value());
  EXPECT_TRUE(registre.appeler(appel, "exit", {{"code", 3}}).first);
  // The same value as an integer is accepted and handed to quitter as it is.
  EXPECT_EQ(application.code_, 3);
}

// Uses the real starter on a script that leaves a mark, since the other tests replace it.
TEST(Relance, StartsARealProgramDetached) {
  // The started program is detached: adopt it here to wait for it.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  essai::DossierEssai dossier;
  // The file the script creates; its appearance is the proof that the program ran.
  const auto marque = dossier / "lance";
  const auto script = dossier / "programme";
  // The first line names the shell that runs the script, as the starter itself uses none. The
  // single quotes keep the mark's path as one word.
  essai::ecrire_fichier(script, "#!/bin/sh\ntouch '" + marque.string() + "'\n");
  ::chmod(script.c_str(), 0755);
  ASSERT_TRUE(cadriciel::relance::demarrer_programme(script).ok());
  // The start does not wait for the program, so the mark is polled for: 100 tries of 20 ms, about
  // 2 seconds at most.
  for (int i = 0; i < 100 && !std::filesystem::exists(marque); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(std::filesystem::exists(marque));
  // A file that does not exist must fail in the caller, not silently in the new process.
  EXPECT_FALSE(cadriciel::relance::demarrer_programme(dossier / "absent").ok());
  // Collects the adopted children one by one, waiting for each to end, until waitpid reports that
  // none is left.
  while (::waitpid(-1, nullptr, 0) > 0) {
  }
}

// Checks answers as the page receives them, as JSON text: a string keeps its quotes, and a missing
// value would be null.
TEST(Requetes, AnswerTheApplicationAndWindowQueries) {
  essai::FausseApplication application;
  application.contexte_.paquet.version = {0, 7, 5};
  application.contexte_.identite.produit = "Tarvane";
  application.contexte_.identite.identifiant = "fr.tarvane.bureau";
  essai::FauxAppel appel(application);
  // One registry for each plugin, because commands are stored by bare name.
  essai::FauxRegistre app, fenetre;
  ASSERT_TRUE(cadriciel::requetes::GreffonApplication().enregistrer(app).ok());
  ASSERT_TRUE(cadriciel::requetes::GreffonFenetre().enregistrer(fenetre).ok());

  EXPECT_EQ(app.appeler(appel, "version").second, "\"0.7.5\"");
  // The package name was left empty above, so this is the product name used as a fallback.
  EXPECT_EQ(app.appeler(appel, "name").second, "\"Tarvane\"");
  EXPECT_EQ(app.appeler(appel, "identifier").second, "\"fr.tarvane.bureau\"");
  EXPECT_EQ(fenetre.appeler(appel, "title").second, "\"Tarvane\"");
  EXPECT_EQ(fenetre.appeler(appel, "is_maximized").second, "false");
  // Parsed before comparing, so the order of the keys in the text does not matter.
  EXPECT_EQ(json::parse(fenetre.appeler(appel, "inner_size").second),
            (json{{"width", 1100}, {"height", 760}}));
  EXPECT_EQ(json::parse(fenetre.appeler(appel, "outer_position").second),
            (json{{"x", 10}, {"y", 20}}));
  EXPECT_EQ(fenetre.appeler(appel, "get_all_windows").second, "[\"main\"]");
  // The toggle must act on the window that the later query reads: is_maximized was false above and
  // is true after it.
  EXPECT_TRUE(fenetre.appeler(appel, "internal_toggle_maximize").first);
  EXPECT_EQ(fenetre.appeler(appel, "is_maximized").second, "true");
  // A label that names no window is an error; the calling window is not used in its place.
  EXPECT_FALSE(fenetre.appeler(appel, "title", {{"label", "autre"}}).first);
  // Nothing that changes a window is offered.
  for (const char* nom : {"set_size", "close", "hide", "set_position", "minimize"})
    EXPECT_FALSE(fenetre.commandes_.contains(nom)) << nom;
}

// The update plugin against a local https feed.
class GreffonMiseAJour : public ::testing::Test {
 protected:
  // Prepares fresh keys, certificates, a server and an installed program for each test. The server
  // needs the certificates, so they come first.
  void SetUp() override {
    cles_ = essai::creer_cles(dossier_.chemin(), "publication");
    certificats_ = essai::creer_certificats(dossier_.chemin(), "local");
    serveur_ = std::make_unique<essai::ServeurHttps>(certificats_);
    installe_ = dossier_ / "installe";
    // The installed program is a plain text file: the tests compare its content to see whether it
    // was replaced.
    essai::ecrire_fichier(installe_, "programme 0.7.5");
    ::chmod(installe_.c_str(), 0755);
  }

  // Puts version 0.7.6 on the server: a feed naming the package and its signature, and the package
  // with the given content.
  void publier(const std::string& contenu) {
    const auto fichier = dossier_ / "paquet";
    essai::ecrire_fichier(fichier, contenu);
    // Signs the file just written, whose bytes are the ones served below, so the signature matches
    // the download.
    const auto signature = essai::signer(cles_, fichier, "tarvane 0.7.6 linux-x86_64");
    const json flux{
        {"version", "0.7.6"},
        {"notes", "- Notes"},
        {"pub_date", nullptr},
        {"platforms",
         {{"linux-x86_64",
           {{"url", serveur_->adresse("/paquet")}, {"signature", essai::base64(signature)}}}}}};
    // The feed is served at the same path as the address given in the plugin's settings.
    serveur_->definir("/raw/branch/versions/latest.json", {200, flux.dump(), {}, {}});
    serveur_->definir("/paquet", {200, contenu, {}, {}});
  }

  // Makes the plugin as version 0.7.5, with the test's own key and feed. The executable is a
  // parameter, so a test can choose which file an update would replace.
  std::unique_ptr<cadriciel::majauto::GreffonMiseAJour> greffon(
      const std::filesystem::path& executable) {
    cadriciel::majauto::Reglages reglages;
    reglages.flux = serveur_->adresse("/raw/branch/versions/latest.json");
    reglages.cle_publique = cles_.publique_base64();
    reglages.version_actuelle = "0.7.5";
    reglages.cible = "linux-x86_64";
    // The test's own certificate authority, needed for the client to accept the local server's
    // certificate.
    reglages.autorites = certificats_.autorite.string();
    auto m = cadriciel::majauto::MiseAJourAuto::creer(reglages);
    // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(m.ok());
    return std::make_unique<cadriciel::majauto::GreffonMiseAJour>(std::move(m).valeur(),
                                                                  executable);
  }

  // The plugin, its commands registered on `registre`, called through `appel`.
  std::unique_ptr<cadriciel::majauto::GreffonMiseAJour> brancher(
      const std::filesystem::path& executable) {
    // The caller must keep the returned plugin for as long as it calls the commands.
    auto g = greffon(executable);
    EXPECT_TRUE(g->enregistrer(registre).ok());
    return g;
  }

  // Members are destroyed in reverse order, so the folder goes last, after the server, and the
  // application outlives appel, which refers to it.
  essai::DossierEssai dossier_;
  essai::PaireCles cles_;
  essai::Certificats certificats_;
  std::unique_ptr<essai::ServeurHttps> serveur_;
  std::filesystem::path installe_;
  essai::FauxRegistre registre;
  essai::FausseApplication application;
  essai::FauxAppel appel{application};
};

// Follows one update through its separate steps, linked by the handle that check returns.
TEST_F(GreffonMiseAJour, ChecksDownloadsThenInstallsTheVerifiedBytes) {
  publier("programme 0.7.6");
  const auto g = brancher(installe_);

  const auto [ok, texte] = registre.appeler(appel, "check");
  ASSERT_TRUE(ok) << texte;
  const auto offre = json::parse(texte);
  EXPECT_EQ(offre["version"], "0.7.6");
  EXPECT_EQ(offre["body"], "- Notes");
  // The feed's null date is passed on as null, not dropped or replaced.
  EXPECT_EQ(offre["date"], nullptr);
  // Names the offer kept on the program's side; the later commands take this number, not an
  // address or a version.
  const auto rid = offre["rid"].get<std::uint32_t>();

  // Installing needs a download first; an unknown handle is refused.
  EXPECT_FALSE(registre.appeler(appel, "install", {{"rid", rid}}).first);
  // Handle 99 was never given out, and the next call leaves out the channel: both must fail before
  // the valid download.
  EXPECT_FALSE(
      registre.appeler(appel, "download", {{"rid", 99}, {"onEvent", "__CANAL__:1"}}).first);
  EXPECT_FALSE(registre.appeler(appel, "download", {{"rid", rid}}).first);

  const auto telecharge =
      registre.appeler(appel, "download", {{"rid", rid}, {"onEvent", "__CANAL__:1"}});
  ASSERT_TRUE(telecharge.first) << telecharge.second;
  // Downloading alone leaves the installed file as it was.
  EXPECT_EQ(essai::lire_fichier(installe_), "programme 0.7.5");
  // The package on the server changes after the download: the verified bytes are installed.
  serveur_->definir("/paquet", {200, "programme piege", {}, {}});
  const auto installe = registre.appeler(appel, "install", {{"rid", rid}});
  ASSERT_TRUE(installe.first) << installe.second;
  EXPECT_EQ(essai::lire_fichier(installe_), "programme 0.7.6");
  // A single request in all: install used the bytes already held and did not fetch the package
  // again.
  EXPECT_EQ(serveur_->requetes("/paquet"), 1);

  // Held while the messages are read, as the channel callback writes them under the same lock.
  std::lock_guard garde(appel.verrou_messages_);
  // Started and Finished make two, so at least one message must come between them.
  ASSERT_GE(appel.messages_.size(), 3u);
  EXPECT_EQ(appel.messages_.front().second["event"], "Started");
  EXPECT_EQ(appel.messages_.back().second["event"], "Finished");
}

// The package on offer is valid here, so the refusal can only come from where the program is
// installed.
TEST_F(GreffonMiseAJour, ASystemInstallIsNotSupportedAndDownloadsNothing) {
  publier("programme 0.7.6");
  // A path under /usr/bin stands for a program installed by the system.
  const auto g = brancher("/usr/bin/tarvane");
  // Checking still works for such an install; just the update itself is refused.
  const auto rid = json::parse(registre.appeler(appel, "check").second)["rid"].get<std::uint32_t>();
  const auto [ok, texte] =
      registre.appeler(appel, "download_and_install", {{"rid", rid}, {"onEvent", "__CANAL__:1"}});
  EXPECT_FALSE(ok);
  EXPECT_NE(texte.find("not supported"), std::string::npos) << texte;
  // No request for the package shows that the refusal comes before the download, not after it.
  EXPECT_EQ(serveur_->requetes("/paquet"), 0);
}

// The feed offers 0.7.5, the version already running. That is a success with the answer null, not
// an error.
TEST_F(GreffonMiseAJour, NothingNewerAnswersNull) {
  serveur_->definir("/raw/branch/versions/latest.json",
                    {200, R"({"version": "0.7.5", "platforms": {}})", {}, {}});
  const auto g = brancher(installe_);
  EXPECT_EQ(registre.appeler(appel, "check"), (std::pair<bool, std::string>{true, "null"}));
}

// The address space the process holds, in KiB: every thread not yet joined keeps its stack.
long espaceVirtuel() {
  std::ifstream etat("/proc/self/status");
  std::string ligne;
  // "VmSize:" is 7 characters long, so the number is read from there: stol skips the blanks before
  // it and stops at the unit. Without such a line the result is -1.
  while (std::getline(etat, ligne))
    if (ligne.rfind("VmSize:", 0) == 0) return std::stol(ligne.substr(7));
  return -1;
}

// Measures memory rather than counting threads: finished threads no longer run, but keep their
// stack reserved until they are joined.
TEST_F(GreffonMiseAJour, FinishedChecksLeaveNoThreadBehind) {
  publier("programme 0.7.6");
  const auto g = brancher(installe_);
  // One check before measuring, so that what the first call sets up for good is not counted as
  // growth.
  ASSERT_TRUE(registre.appeler(appel, "check").first);
  const auto avant = espaceVirtuel();
  // Forty unjoined 8 MiB stacks would add 320 MiB, far above the 64 MiB allowed below, which
  // leaves room for ordinary variation.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(registre.appeler(appel, "check").first);
  // Forty threads kept until the end would hold forty 8 MiB stacks.
  EXPECT_LT(espaceVirtuel() - avant, 64 * 1024);
}

}  // namespace
