// The bridge: message format, origins, access checks, events, channels and resources.
#include "pont/pont.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/contexte.hpp"
#include "application_factice.hpp"
#include "noyau/alea.hpp"
#include "pont/global.hpp"
#include "pont/message.hpp"
#include "pont/origine.hpp"
#include "pont/transport.hpp"

namespace cadriciel::pont {
namespace {

// Follows a page's request through the bridge: the text is parsed into an envelope, its key and
// origin are checked, access is decided, and the named command answers through a Reponse. The
// first tests take the parser, the origin rules and the page pattern alone. The PontEssai fixture
// then joins a real bridge to a recording application, a test access control and one view, whose
// transport collects the events delivered. The last tests cover the transport's body reader, the
// script that sets up the page, the random keys and the single-answer rule.
TEST(Message, LitUneEnveloppeValide) {
  auto m = lireMessage(R"({"cmd":"plugin:event|listen","cle":"k","args":{"evenement":"x"}})");
  ASSERT_TRUE(m) << m.erreur().message;
  EXPECT_EQ(m.valeur().commande, "plugin:event|listen");
  EXPECT_EQ(m.valeur().greffon, "event");
  EXPECT_EQ(m.valeur().nom, "listen");
  EXPECT_EQ(m.valeur().cle, "k");
  EXPECT_EQ(m.valeur().args["evenement"], "x");
  // Null arguments are accepted and turned into an object, so commands can look up keys in them.
  auto sansArgs = lireMessage(R"({"cmd":"plugin:app|version","args":null})");
  ASSERT_TRUE(sansArgs);
  EXPECT_TRUE(sansArgs.valeur().args.is_object());
}

// A command must read "plugin:", a lower-case plugin name, one "|" and a name, with neither part
// empty. Arguments that are an array or a string are refused, and so is a key that is not a
// string.
TEST(Message, RefuseLesCorpsInvalides) {
  const char* CAS[] = {
      "",
      "null",
      "[]",
      "\"texte\"",
      "{",
      "{}",
      R"({"cmd":null})",
      R"({"cmd":42})",
      R"({"cmd":"event|listen"})",
      R"({"cmd":"plugin:|listen"})",
      R"({"cmd":"plugin:event|"})",
      R"({"cmd":"plugin:event|listen|x"})",
      R"({"cmd":"plugin:Event|listen"})",
      R"({"cmd":"plugin:event|listen","args":[1]})",
      R"({"cmd":"plugin:event|listen","args":"x"})",
      R"({"cmd":"plugin:event|listen","cle":7})",
  };
  for (const char* corps : CAS) EXPECT_FALSE(lireMessage(corps)) << corps;
  // One byte over the cap is enough to be refused.
  EXPECT_FALSE(lireMessage(std::string(TAILLE_MAX_MESSAGE + 1, ' ')));
}

/// A request whose arguments nest `profondeur` arrays.
std::string imbrique(std::size_t profondeur) {
  // The message object is level 1 and its arguments level 2, so n arrays reach level n + 2. With n
  // = 0 the charge would have no value and the text would not be JSON.
  return R"({"cmd":"plugin:event|emit","cle":"k","args":{"evenement":"x","charge":)" +
         std::string(profondeur, '[') + std::string(profondeur, ']') + "}}";
}

TEST(Message, RefuseUneImbricationTropProfondeSansTomber) {
  // Within the size cap, and far beyond it: refused with a clear error, never a crash.
  for (const std::size_t profondeur : {std::size_t{2000}, std::size_t{300000}}) {
    const auto m = lireMessage(imbrique(profondeur));
    ASSERT_FALSE(m) << profondeur;
    // Only the common start is compared, because the size check and the depth check give different
    // messages.
    EXPECT_NE(m.erreur().message.find("bridge message"), std::string::npos) << m.erreur().message;
  }
  // The arguments object and the nesting inside it count from the top of the message.
  ASSERT_TRUE(lireMessage(imbrique(PROFONDEUR_MAX_MESSAGE - 2)));
  // This reaches PROFONDEUR_MAX_MESSAGE + 1 levels, one too many, while the line above reaches
  // exactly the limit.
  const auto trop = lireMessage(imbrique(PROFONDEUR_MAX_MESSAGE - 1));
  ASSERT_FALSE(trop);
  EXPECT_EQ(trop.erreur().message, "bridge message nests too deeply");
}

TEST(Message, RefuseUnCorpsDeMilliersDePetitsTableaux) {
  // The nesting stops at four levels (message, arguments, charge, small array), so the depth limit
  // plays no part and only the size can refuse it.
  std::string petits = R"({"cmd":"plugin:event|emit","cle":"k","args":{"charge":[)";
  while (petits.size() <= TAILLE_MAX_MESSAGE) petits += "[],";
  // The loop leaves a trailing comma; one more "[]" keeps the text valid JSON, so the refusal
  // cannot come from a syntax error.
  petits += "[]]}}";
  const auto m = lireMessage(petits);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.erreur().message, "bridge message too large");
}

// The address is 24 + 8000 = 8024 characters long, and the envelope around it must fit under the
// cap too. Lowering TAILLE_MAX_MESSAGE below that total breaks opening such links.
TEST(Message, LaLimiteDeTailleAdmetLaPlusGrandeRequeteDeLaPage) {
  // The largest request the page makes: opening a long address in the browser.
  const std::string adresse = "https://code.tarvane.fr/" + std::string(8000, 'a');
  const auto m = lireMessage(
      nlohmann::json{{"cmd", "plugin:opener|open_url"}, {"cle", "k"}, {"args", {{"url", adresse}}}}
          .dump());
  ASSERT_TRUE(m) << m.erreur().message;
  EXPECT_EQ(m.valeur().args["url"], adresse);
}

// A channel is the prefix followed by a positive decimal number. 99999999999 is refused because it
// does not fit in 32 bits (at most 4294967295), and a bare number is refused because the prefix is
// missing.
TEST(Message, LitLesCanaux) {
  EXPECT_EQ(lireCanal("__CANAL__:12").valeur(), 12u);
  for (const nlohmann::json& v :
       {nlohmann::json(12), nlohmann::json("__CANAL__:"), nlohmann::json("__CANAL__:0"),
        nlohmann::json("__CANAL__:1x"), nlohmann::json("__CANAL__:-1"),
        nlohmann::json("__CANAL__:99999999999"), nlohmann::json(nullptr)}) {
    EXPECT_FALSE(lireCanal(v)) << v.dump();
  }
}

// Scheme and host ignore case, one final "/" is tolerated, and a default port equals none, as 443
// does for https. Anything else that differs, such as a path, a user name or a longer host, makes
// the origins unequal.
TEST(Origines, ComparaisonExacte) {
  EXPECT_TRUE(memeOrigine("tarvane://localhost", "tarvane://localhost"));
  EXPECT_TRUE(memeOrigine("TARVANE://LocalHost/", "tarvane://localhost"));
  EXPECT_TRUE(memeOrigine("https://a.fr:443", "https://a.fr"));
  const char* AUTRES[] = {"tarvane://localhost.evil.com",
                          "tarvane://localhost:1",
                          "tarvane://evil.localhost",
                          "http://localhost",
                          "tarvane://localhost/x",
                          "tarvane://user@localhost",
                          "null",
                          "",
                          "tarvane:localhost",
                          "tarvane://localhost:99999"};
  for (const char* o : AUTRES) EXPECT_FALSE(memeOrigine(o, "tarvane://localhost")) << o;
}

// Without a development address the origin is the program's own scheme; with one, its final "/" is
// removed.
TEST(Origines, OrigineDesPagesDuProgramme) {
  EXPECT_EQ(cadriciel::origineLocale(std::nullopt), "tarvane://localhost");
  EXPECT_EQ(cadriciel::origineLocale(std::string("http://localhost:5173/")),
            "http://localhost:5173");
  EXPECT_EQ(cadriciel::origineLocale(std::string("http://localhost:5173")),
            "http://localhost:5173");
}

TEST(Origines, SeulesLesAdressesDuProgrammeSontAdmises) {
  const std::pair<const char*, bool> PROGRAMME[] = {
      {"tarvane://localhost/index.html", true},
      {"tarvane://localhost", true},
      {"TARVANE://LocalHost/a?b#c", true},
      {"tarvane://localhost#x", true},
      {"https://localhost/", false},
      {"tarvane://localhost.exemple.fr/", false},
      {"tarvane://moi@localhost/", false},
      {"tarvane://localhost@exemple.fr/", false},
      {"tarvane://localhost\\@exemple.fr/", false},
      {"tarvane://local%68ost/", false},
      {"tarvane://localhost:8080/", false},
      {"tarvane:localhost/index.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [adresse, admise] : PROGRAMME) {
    EXPECT_EQ(adresseAdmise(adresse, "tarvane://localhost"), admise) << adresse;
  }
  // A development build's pages come from the development server, that port only.
  EXPECT_TRUE(adresseAdmise("http://localhost:5173/src/main.ts", "http://localhost:5173"));
  EXPECT_FALSE(adresseAdmise("http://localhost:5174/", "http://localhost:5173"));
  // No port means 80 for http, which is not 5173.
  EXPECT_FALSE(adresseAdmise("http://localhost/", "http://localhost:5173"));
}

// Scheme and host come out in lower case, and an IPv6 host keeps its brackets. A text that is not
// a bare origin, such as one with a path, gives an empty pattern.
TEST(Origines, LeMotifDesPagesNePorteQueLeSchemaEtLHote) {
  const std::pair<const char*, const char*> CAS[] = {
      {"tarvane://localhost", "tarvane://localhost/*"},
      // The engine compares a pattern's host with the page's host alone: with the port kept, a
      // development build's pages would never get the global.
      {"http://localhost:5173", "http://localhost/*"},
      {"HTTP://LocalHost:5173/", "http://localhost/*"},
      {"http://[::1]:5173", "http://[::1]/*"},
      {"http://localhost:5173/index.html", ""},
      {"", ""},
  };
  for (const auto& [origine, motif] : CAS) EXPECT_EQ(motifPages(origine), motif) << origine;
}

/// Grants listed keys to window main, origin tarvane://localhost, top frame only.
class ControleEssai final : public ControleAcces {
 public:
  explicit ControleEssai(std::vector<std::string> cles) : cles_(std::move(cles)) {}
  // All four conditions must hold together. The refusal text comes from motifRefus, which the
  // tests below compare word for word.
  Decision verifier(std::string_view commande, const Appelant& a) const override {
    const bool connue = std::find(cles_.begin(), cles_.end(), commande) != cles_.end();
    if (connue && a.fenetre == "main" && a.trameSuperieure &&
        memeOrigine(a.origine, "tarvane://localhost")) {
      return Decision::autoriser();
    }
    return Decision::refuser(motifRefus(commande, a));
  }

 private:
  std::vector<std::string> cles_;
};

// How a call ended: corps is the JSON text of the result when ok is true, the error message
// otherwise.
struct Livre {
  bool ok;
  std::string corps;
};

class PontEssai : public ::testing::Test {
 protected:
  // "plugin:essai|absente" is granted but never registered, so a test can get past the access
  // check and meet the missing command. "plugin:window|close" is left out so that its refusal can
  // be tested.
  PontEssai()
      : pont(std::make_shared<ControleEssai>(std::vector<std::string>{
            "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
            "plugin:resources|close", "plugin:essai|lent", "plugin:essai|ressource",
            "plugin:essai|absente", "plugin:essai|perd", "plugin:essai|jette"})) {
    vue.id = 1;
    vue.fenetre = "main";
    // A request must carry this same key to be taken as coming from the top frame.
    vue.cle = "secret";
    // Each message is parsed as it arrives, so one that is not JSON would throw here. The lambda
    // holds the fixture's address and must not be used after it.
    vue.transport = [this](std::uint32_t canal, std::uint64_t index, std::string message) {
      messages.push_back({canal, index, nlohmann::json::parse(message)});
    };
  }

  // The answer is written into a local variable, so this fits only commands that answer before
  // traiter returns. "(none)" is what remains if nobody answered. A command that answers later
  // needs shared storage, as in the test of the slow command.
  Livre appeler(const nlohmann::json& corps, const std::string& origine = "tarvane://localhost") {
    Livre livre{false, "(none)"};
    pont.traiter(application, vue, origine, corps.dump(),
                 Reponse([&livre](bool ok, std::string texte) {
                   livre = {ok, std::move(texte)};
                 }));
    return livre;
  }

  // The default key matches vue.cle; passing another one imitates a call from a different frame.
  nlohmann::json message(const std::string& cmd, nlohmann::json args, std::string cle = "secret") {
    return {{"cmd", cmd}, {"cle", cle}, {"args", std::move(args)}};
  }

  struct Recu {
    std::uint32_t canal;
    std::uint64_t index;
    nlohmann::json message;
  };
  essais::ApplicationFactice application;
  Pont pont;
  Vue vue;
  std::vector<Recu> messages;
};

// Listening returns an id that comes back in each message. The index counts deliveries from 0:
// "autre" has no listener and uses none, so "descendre" gets 1. After unlisten, emitting still
// succeeds but delivers nothing.
TEST_F(PontEssai, EcouteEtRecoitLesEvenementsDansLOrdre) {
  auto r = appeler(
      message("plugin:event|listen", {{"evenement", "commande-rapide"}, {"canal", "__CANAL__:3"}}));
  ASSERT_TRUE(r.ok) << r.corps;
  const auto id = nlohmann::json::parse(r.corps).get<int>();
  ASSERT_TRUE(pont.emettre("commande-rapide", "monter"));
  ASSERT_TRUE(pont.emettre("autre", "x"));
  ASSERT_TRUE(pont.emettre("commande-rapide", "descendre"));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].canal, 3u);
  EXPECT_EQ(messages[0].index, 0u);
  EXPECT_EQ(messages[0].message,
            (nlohmann::json{{"event", "commande-rapide"}, {"payload", "monter"}, {"id", id}}));
  EXPECT_EQ(messages[1].index, 1u);
  EXPECT_EQ(messages[1].message["payload"], "descendre");

  ASSERT_TRUE(
      appeler(message("plugin:event|unlisten", {{"evenement", "commande-rapide"}, {"id", id}})).ok);
  ASSERT_TRUE(pont.emettre("commande-rapide", "monter"));
  EXPECT_EQ(messages.size(), 2u);
}

// Forgetting goes by the view's id, so listeners left by a replaced page do not pile up.
TEST_F(PontEssai, UnePageNouvelleOublieSesEcouteurs) {
  ASSERT_TRUE(
      appeler(message("plugin:event|listen", {{"evenement", "e"}, {"canal", "__CANAL__:1"}})).ok);
  EXPECT_EQ(pont.nombreEcouteurs(), 1u);
  pont.oublierPage(vue.id);
  EXPECT_EQ(pont.nombreEcouteurs(), 0u);
}

// Two kinds of reason are told apart. A wrong, empty, shortened or lengthened key is reported as
// another frame; with the right key, a command not granted or a foreign origin is reported with
// the window and the origin.
TEST_F(PontEssai, RefuseSansDroitEtNommeLaCommande) {
  struct Cas {
    nlohmann::json corps;
    std::string origine;
    std::string attendu;
  };
  const Cas CAS[] = {
      {message("plugin:window|close", nlohmann::json::object()), "tarvane://localhost",
       "plugin:window|close not allowed for window \"main\" and origin \"tarvane://localhost\""},
      {message("plugin:event|listen", nlohmann::json::object(), "mauvaise"), "tarvane://localhost",
       "plugin:event|listen not allowed from a frame other than the top frame"},
      {message("plugin:event|listen", nlohmann::json::object(), ""), "tarvane://localhost",
       "plugin:event|listen not allowed from a frame other than the top frame"},
      // A key that the real one starts with, or one that starts with the real one.
      {message("plugin:event|listen", nlohmann::json::object(), "secre"), "tarvane://localhost",
       "plugin:event|listen not allowed from a frame other than the top frame"},
      {message("plugin:event|listen", nlohmann::json::object(), "secret0"), "tarvane://localhost",
       "plugin:event|listen not allowed from a frame other than the top frame"},
      {message("plugin:event|listen", nlohmann::json::object()), "https://evil.example",
       "plugin:event|listen not allowed for window \"main\" and origin \"https://evil.example\""},
      {message("plugin:event|listen", nlohmann::json::object()), "tarvane://localhost.evil",
       "plugin:event|listen not allowed for window \"main\" and origin "
       "\"tarvane://localhost.evil\""},
  };
  for (const auto& c : CAS) {
    const auto r = appeler(c.corps, c.origine);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.corps, c.attendu);
  }
}

TEST_F(PontEssai, UneRequeteMalFormeeEstRefuseeEtLePontRepondEnsuite) {
  for (const auto& corps : {imbrique(300000), imbrique(PROFONDEUR_MAX_MESSAGE)}) {
    // Starts as true so that a bridge that never answers fails the test.
    Livre livre{true, "(none)"};
    // The raw text goes straight to traiter, because appeler takes a value that is already JSON.
    pont.traiter(application, vue, "tarvane://localhost", corps,
                 Reponse([&livre](bool ok, std::string texte) {
                   livre = {ok, std::move(texte)};
                 }));
    EXPECT_FALSE(livre.ok);
    EXPECT_NE(livre.corps.find("bridge message"), std::string::npos) << livre.corps;
  }
  // An ordinary request must still succeed, which shows that the refusals left the bridge usable.
  const auto r = appeler(message("plugin:event|emit", {{"evenement", "x"}, {"charge", {{1}}}}));
  EXPECT_TRUE(r.ok) << r.corps;
}

// A bridge built without an access control refuses even a request with the right key and origin.
// ok starts as true, so the refusal has to arrive through the callback.
TEST_F(PontEssai, SansControleToutEstRefuse) {
  Pont sansControle(nullptr);
  Livre livre{true, ""};
  sansControle.traiter(application, vue, "tarvane://localhost",
                       message("plugin:event|listen", {}).dump(),
                       Reponse([&](bool ok, std::string t) {
                         livre = {ok, t};
                       }));
  EXPECT_FALSE(livre.ok);
}

// Access is granted but no handler exists, so the message differs from a refusal.
TEST_F(PontEssai, CommandeAdmiseMaisAbsente) {
  const auto r = appeler(message("plugin:essai|absente", nlohmann::json::object()));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.corps, "plugin:essai|absente is not supported");
}

// The name, the channel and the optional target are each given a wrong type or value in turn, or
// left out. The calls pass the access check, so the errors come from the command itself.
TEST_F(PontEssai, ArgumentsMalTypesDonnentUneErreur) {
  for (const auto& args :
       {nlohmann::json{{"evenement", 3}, {"canal", "__CANAL__:1"}},
        nlohmann::json{{"evenement", "bad name!"}, {"canal", "__CANAL__:1"}},
        nlohmann::json{{"evenement", "e"}, {"canal", 5}}, nlohmann::json{{"evenement", "e"}},
        nlohmann::json{{"evenement", "e"}, {"canal", "__CANAL__:1"}, {"cible", 4}}}) {
    const auto r = appeler(message("plugin:event|listen", args));
    EXPECT_FALSE(r.ok) << args.dump();
    // A result of 0 from rfind at position 0 means that the text starts with the command's name.
    EXPECT_EQ(r.corps.rfind("plugin:event|listen: ", 0), 0u) << r.corps;
  }
  EXPECT_FALSE(appeler(message("plugin:event|unlisten", {{"id", -1}})).ok);
  EXPECT_FALSE(appeler(message("plugin:resources|close", {{"rid", "x"}})).ok);
}

TEST_F(PontEssai, LesGreffonsRepondentPlusTardEtGerentDesRessources) {
  struct Objet : Ressource {};
  auto registre = pont.registre("essai");
  std::optional<Reponse> enAttente;
  ASSERT_TRUE(registre->ajouter("lent", [&](ContexteAppel&, const nlohmann::json&, Reponse r) {
    // The Reponse is moved out of the handler to outlive it; left inside, it would be destroyed
    // unanswered and the call rejected.
    enAttente.emplace(std::move(r));
  }));
  ASSERT_TRUE(
      registre->ajouter("ressource", [](ContexteAppel& a, const nlohmann::json&, Reponse r) {
        r.reussir(a.ajouterRessource(std::make_shared<Objet>()));
      }));
  // A name already taken is refused, and so is one with a capital or a "|", which would break the
  // command format.
  EXPECT_FALSE(registre->ajouter("lent", [](ContexteAppel&, const nlohmann::json&, Reponse) {}));
  EXPECT_FALSE(
      registre->ajouter("Mauvais|nom", [](ContexteAppel&, const nlohmann::json&, Reponse) {}));

  // Shared with the callback because the answer comes after traiter has returned.
  auto tard = std::make_shared<Livre>(Livre{false, "(none)"});
  pont.traiter(application, vue, "tarvane://localhost",
               message("plugin:essai|lent", nlohmann::json::object()).dump(),
               Reponse([tard](bool ok, std::string t) {
                 *tard = {ok, std::move(t)};
               }));
  EXPECT_EQ(tard->corps, "(none)");  // not answered yet
  ASSERT_TRUE(enAttente);
  enAttente->reussir("fini");
  EXPECT_TRUE(tard->ok);
  // A result is sent as JSON, so the text arrives with its quotes.
  EXPECT_EQ(tard->corps, "\"fini\"");

  // A command that drops its answer rejects the call.
  ASSERT_TRUE(registre->ajouter("perd", [](ContexteAppel&, const nlohmann::json&, Reponse) {}));
  // The handler takes its Reponse by value and ignores it, and its destruction sends "no answer".
  const auto perdue = appeler(message("plugin:essai|perd", nlohmann::json::object()));
  EXPECT_FALSE(perdue.ok);
  EXPECT_EQ(perdue.corps, "no answer");

  // A command that throws rejects the call too.
  ASSERT_TRUE(registre->ajouter(
      "jette", [](ContexteAppel&, const nlohmann::json& a, Reponse) { (void)a.at("absent"); }));
  EXPECT_FALSE(appeler(message("plugin:essai|jette", nlohmann::json::object())).ok);
  const auto rid = appeler(message("plugin:essai|ressource", nlohmann::json::object()));
  ASSERT_TRUE(rid.ok);
  const auto numero = nlohmann::json::parse(rid.corps).get<int>();
  EXPECT_TRUE(appeler(message("plugin:resources|close", {{"rid", numero}})).ok);
  // The first close removed the resource, so its number is no longer known.
  const auto deuxieme = appeler(message("plugin:resources|close", {{"rid", numero}}));
  EXPECT_FALSE(deuxieme.ok);
  EXPECT_EQ(deuxieme.corps, "plugin:resources|close: unknown resource " + std::to_string(numero));
}

// The same valid listen request is sent in accepted and refused rows alike, so a refused one that
// slipped through would show in the listener count at the end. The allowed origin header names the
// program's own origin in every answer, whatever origin asked.
TEST_F(PontEssai, LeTransportRepondSelonLaMethodeEtLOrigine) {
  const std::string ecoute =
      message("plugin:event|listen", {{"evenement", "e"}, {"canal", "__CANAL__:1"}}).dump();
  const std::pair<const char*, const char*> ORIGINE_PROPRE = {"Access-Control-Allow-Origin",
                                                              "tarvane://localhost"};
  struct Cas {
    const char* nom;
    bool vueConnue;
    RequeteTransport requete;
    int statut;
    const char* typeContenu;
    std::vector<std::pair<std::string, std::string>> entetes;
  };
  const Cas CAS[] = {
      {"from no web view of the application",
       false,
       {"POST", "tarvane://localhost", ecoute},
       400,
       "text/plain",
       {ORIGINE_PROPRE}},
      {"preflight",
       true,
       {"OPTIONS", "tarvane://localhost", ""},
       204,
       "text/plain",
       {ORIGINE_PROPRE,
        {"Access-Control-Allow-Methods", "POST"},
        {"Access-Control-Allow-Headers", "Content-Type"}}},
      {"GET", true, {"GET", "tarvane://localhost", ecoute}, 405, "text/plain", {ORIGINE_PROPRE}},
      {"no method", true, {"", "tarvane://localhost", ecoute}, 405, "text/plain", {ORIGINE_PROPRE}},
      {"granted command",
       true,
       {"POST", "tarvane://localhost", ecoute},
       200,
       "application/json",
       {ORIGINE_PROPRE}},
      // Another origin is neither answered readably nor granted anything.
      {"foreign origin",
       true,
       {"POST", "https://exemple.fr", ecoute},
       400,
       "text/plain; charset=utf-8",
       {ORIGINE_PROPRE}},
      {"no origin", true, {"POST", "", ecoute}, 400, "text/plain; charset=utf-8", {ORIGINE_PROPRE}},
      {"malformed body",
       true,
       {"POST", "tarvane://localhost", "{"},
       400,
       "text/plain; charset=utf-8",
       {ORIGINE_PROPRE}},
  };
  for (const auto& c : CAS) {
    // Stays empty if the transport does not answer, which the ASSERT below then reports with the
    // row's name.
    std::optional<ReponseTransport> recue;
    // A null view stands for a request whose sender is not one of the application's web views.
    servir(pont, application, c.vueConnue ? &vue : nullptr, c.requete, "tarvane://localhost",
           [&recue](ReponseTransport r) { recue = std::move(r); });
    ASSERT_TRUE(recue) << c.nom;
    EXPECT_EQ(recue->statut, c.statut) << c.nom << ": " << recue->corps;
    EXPECT_EQ(recue->typeContenu, c.typeContenu) << c.nom;
    EXPECT_EQ(recue->entetes, c.entetes) << c.nom;
  }
  // Only the granted call from the program's own page reached the bridge.
  EXPECT_EQ(pont.nombreEcouteurs(), 1u);
}

TEST(Transport, LeCorpsLuSArreteApresLaLimite) {
  // A body that never ends is read only just past the cap, which the bridge then refuses.
  const auto sansFin = lireCorps([](char* tampon, std::size_t taille) {
    std::fill(tampon, tampon + taille, ' ');
    // The reader returns how many bytes it wrote, and 0 for the end; this one always fills the
    // buffer and never ends.
    return static_cast<std::ptrdiff_t>(taille);
  });
  EXPECT_GT(sansFin.size(), TAILLE_MAX_MESSAGE);
  // The excess over the cap must stay within 16384 bytes, so memory use is bounded whatever the
  // sender does.
  EXPECT_LE(sansFin.size(), TAILLE_MAX_MESSAGE + 16384);
  EXPECT_FALSE(lireMessage(sansFin));
  // A short body arrives whole, over as many reads as it takes.
  std::string reste = R"({"cmd":"plugin:app|version"})";
  const auto entier = lireCorps([&reste](char* tampon, std::size_t) {
    if (reste.empty()) return std::ptrdiff_t{0};
    // One byte per call, whatever room is offered, checks that reads are joined in order and that
    // a short read is not taken for the end.
    tampon[0] = reste.front();
    reste.erase(0, 1);
    return std::ptrdiff_t{1};
  });
  EXPECT_EQ(entier, R"({"cmd":"plugin:app|version"})");
}

TEST(Global, LaFenetreEtLaCleSontDesValeursJson) {
  // A label that would end a string or the script stays a value.
  const std::string fenetre = "m\"a</script>in";
  const auto script = scriptGlobal(fenetre, "0a1b");
  const nlohmann::json valeurs = {{"fenetre", fenetre}, {"cle", "0a1b"}};
  // The JSON library sorts keys, so "cle" is written before "fenetre" here; the script picks them
  // by name, so their order does not matter to it.
  EXPECT_NE(script.find("const { fenetre, cle } = " + valeurs.dump() + ";"), std::string::npos);
  // The label's quote must come out as \" in the script, so the raw label is not found there.
  EXPECT_EQ(script.find(fenetre), std::string::npos);
}

TEST(Global, ChaqueCleEstNeuve) {
  const auto a = cleAleatoire();
  const auto b = cleAleatoire();
  // 64 hexadecimal digits stand for 32 bytes, at two digits a byte.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_NE(a, b);
}

// The failure sent after the success is ignored. The inner block ends before the count, so the
// destructor's own "no answer" would be caught here as well.
TEST(Reponse, SeuleLaPremiereCompte) {
  std::vector<std::string> recus;
  {
    Reponse r([&](bool ok, std::string t) { recus.push_back((ok ? "ok " : "ko ") + t); });
    r.reussir({{"a", 1}});
    r.echouer("trop tard");
    EXPECT_TRUE(r.donnee());
  }
  ASSERT_EQ(recus.size(), 1u);
  EXPECT_EQ(recus[0], "ok {\"a\":1}");
}

}  // namespace
}  // namespace cadriciel::pont
