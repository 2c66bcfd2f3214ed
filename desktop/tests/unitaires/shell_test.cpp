// The shell: tray menu, its handlers, montrer, and the compiled-in configuration.
#include <gtest/gtest.h>

#include "application_factice.hpp"
#include "barre.hpp"
#include "configuration.hpp"

namespace tarvane {
namespace {

// Entries are checked by position, so order counts: entries 1 and 4, counting from 0, must be
// separators, and the other four must be enabled items without a shortcut.
TEST(Menu, SixEntreesDansLOrdre) {
  const auto menu = menuBarre();
  ASSERT_EQ(menu.entrees.size(), 6u);
  // A null id marks a separator row. The loop tests for it before comparing any text, so the null
  // pointers are not read as strings.
  const std::pair<const char*, const char*> ATTENDU[] = {
      {"ouvrir", "Ouvrir Tarvane"},           {nullptr, nullptr}, {"monter", "\u25B2 Tout monter"},
      {"descendre", "\u25BC Tout descendre"}, {nullptr, nullptr}, {"quitter", "Quitter"}};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!ATTENDU[i].first) {
      EXPECT_TRUE(std::holds_alternative<cadriciel::Separateur>(menu.entrees[i])) << i;
      continue;
    }
    // get_if gives null when the entry holds another alternative, such as a separator where an
    // item is due. The assertion then ends the test before e is dereferenced.
    const auto* e = std::get_if<cadriciel::ElementMenu>(&menu.entrees[i]);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->id, ATTENDU[i].first);
    EXPECT_EQ(e->texte, ATTENDU[i].second);
    EXPECT_TRUE(e->actif);
    EXPECT_TRUE(e->raccourci.empty());
  }
}

// Ids are matched exactly: "Quitter" with a capital, "monter " with a trailing space and the empty
// id all leave the journal empty.
TEST(Menu, ChaqueChoixFaitSonAction) {
  struct Cas {
    const char* id;
    std::vector<std::string> journal;
  };
  const Cas CAS[] = {
      {"ouvrir", {"montrer", "demineuriser", "focaliser"}},
      {"monter", {"emettre commande-rapide \"monter\""}},
      {"descendre", {"emettre commande-rapide \"descendre\""}},
      {"quitter", {"quitter 0"}},
      {"Quitter", {}},
      {"monter ", {}},
      {"", {}},
  };
  for (const auto& c : CAS) {
    // A fresh application for each case keeps one choice's journal out of the next comparison.
    essais::ApplicationFactice app;
    gererMenu(app, c.id);
    EXPECT_EQ(app.journal, c.journal) << c.id;
  }
}

// A failed emission still leaves its journal line, so exactly two lines show that the failure
// neither blocks the second choice nor causes a retry, and that two equal choices are not merged.
TEST(Menu, DeuxFoisDonneDeuxEvenementsEtUnEchecEstIgnore) {
  essais::ApplicationFactice app;
  app.emissionEnEchec = true;
  gererMenu(app, "descendre");
  gererMenu(app, "descendre");
  EXPECT_EQ(app.journal, (std::vector<std::string>{"emettre commande-rapide \"descendre\"",
                                                   "emettre commande-rapide \"descendre\""}));
}

TEST(Montrer, ChaqueEtapeEstTenteeMemeApresUnEchec) {
  essais::ApplicationFactice app;
  // The first two steps fail and the third must still run, in the same order as when all succeed.
  app.fenetreMain().echecs = {"montrer", "demineuriser"};
  montrer(app);
  EXPECT_EQ(app.journal, (std::vector<std::string>{"montrer", "demineuriser", "focaliser"}));
}

// Both ways in are tried, the direct call and the "ouvrir" item. Without a window neither may
// leave a journal line.
TEST(Montrer, SansFenetreRienNeSePasse) {
  essais::ApplicationFactice app;
  app.avecFenetre = false;
  montrer(app);
  gererMenu(app, "ouvrir");
  EXPECT_TRUE(app.journal.empty());
}

TEST(Clic, SeulLeClicGaucheRelacheMontre) {
  using T = cadriciel::EvenementBarre::Type;
  using B = cadriciel::BoutonSouris;
  using E = cadriciel::EtatBouton;
  struct Cas {
    cadriciel::EvenementBarre evenement;
    bool montre;
  };
  // Each refused row differs from the accepted first one in a single field: state, button, button,
  // type, type. A handler that dropped one of these three checks would react to at least one row
  // it must ignore.
  const Cas CAS[] = {
      {{T::clic, B::gauche, E::relache}, true},        {{T::clic, B::gauche, E::enfonce}, false},
      {{T::clic, B::droit, E::relache}, false},        {{T::clic, B::milieu, E::relache}, false},
      {{T::doubleClic, B::gauche, E::relache}, false}, {{T::entree, B::gauche, E::relache}, false}};
  for (const auto& c : CAS) {
    essais::ApplicationFactice app;
    gererClic(app, c.evenement);
    EXPECT_EQ(!app.journal.empty(), c.montre);
  }
}

TEST(Installation, CreeLaBarreAvecLIcone) {
  essais::ApplicationFactice app;
  // 32 x 32 pixels at 4 bytes each make the 4096 bytes of the RGBA buffer.
  app.contexte_.icone = cadriciel::Image{32, 32, std::vector<std::uint8_t>(4096, 7)};
  ASSERT_TRUE(installer(app));
  // The self-update plugin first, then the tray.
  EXPECT_EQ(app.journal, (std::vector<std::string>{"greffon updater", "barre ferrow"}));
  EXPECT_EQ(app.barre.id, "ferrow");
  EXPECT_EQ(app.barre.infobulle, "Tarvane");
  // With the menu kept off the left button, a left click is free to show the window, as the Clic
  // test expects.
  EXPECT_FALSE(app.barre.menuClicGauche);
  ASSERT_TRUE(app.barre.icone);
  EXPECT_EQ(app.barre.icone->largeur, 32);
  EXPECT_EQ(app.barre.icone->hauteur, 32);
  EXPECT_EQ(app.barre.icone->rgba, app.contexte_.icone->rgba);
  EXPECT_EQ(app.barre.menu.entrees.size(), 6u);
  ASSERT_TRUE(app.barre.surClic);
  // Drops the two installation lines, so that the comparison below sees only what surMenu adds.
  app.journal.clear();
  app.barre.surMenu(app, "monter");
  EXPECT_EQ(app.journal, (std::vector<std::string>{"emettre commande-rapide \"monter\""}));
}

TEST(Installation, SansIconeLaBarreNEnAPas) {
  essais::ApplicationFactice app;
  ASSERT_TRUE(installer(app));
  EXPECT_FALSE(app.barre.icone);
}

// The journal records attempts, failures included: when the plugin fails, "barre ferrow" must be
// missing, and when the tray icon fails, both lines are there. The message tells which step gave
// up.
TEST(Installation, UneEtapeEnEchecArreteLInstallation) {
  struct Cas {
    bool greffon, barre;
    std::vector<std::string> journal;
    const char* message;
  };
  const Cas CAS[] = {
      {true, false, {"greffon updater"}, "cannot add plugin updater"},
      {false, true, {"greffon updater", "barre ferrow"}, "cannot create the tray icon"},
  };
  for (const auto& c : CAS) {
    essais::ApplicationFactice app;
    app.greffonEnEchec = c.greffon;
    app.barreEnEchec = c.barre;
    const auto r = installer(app);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.erreur().message, c.message);
    EXPECT_EQ(app.journal, c.journal) << c.message;
  }
}

TEST(Configuration, ValeursCompilees) {
  EXPECT_EQ(POLITIQUE_SECURITE.size(), 233u);
  // Adjacent literals join into one string, so the space that ends a literal is part of the policy
  // and of its 233 characters.
  EXPECT_EQ(POLITIQUE_SECURITE,
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost https: wss: "
            "http://localhost:* ws://localhost:* http://127.0.0.1:* ws://127.0.0.1:*");
  EXPECT_EQ(ADRESSE_DEVELOPPEMENT, "http://localhost:5173/");
  auto contexte = contexteCompile();
  ASSERT_TRUE(contexte) << contexte.erreur().message;
  const auto& c = contexte.valeur();
  EXPECT_EQ(c.identite.produit, "Tarvane");
  EXPECT_EQ(c.identite.version, "0.7.5");
  EXPECT_EQ(c.identite.identifiant, "fr.quobrane.ferrowvolets");
  EXPECT_EQ(c.identite.programme, "app");
  EXPECT_EQ(c.paquet.nom, "Tarvane");
  EXPECT_EQ(c.politique, POLITIQUE_SECURITE);
  // The same "0.7.5" as above, split into its three numbers.
  EXPECT_EQ(c.paquet.version.majeur, 0);
  EXPECT_EQ(c.paquet.version.mineur, 7);
  EXPECT_EQ(c.paquet.version.correctif, 5);
  EXPECT_EQ(c.paquet.auteurs, "Cobalt Wren");
  EXPECT_EQ(c.paquet.description, "Logiciel de bureau Tarvane");
  ASSERT_EQ(c.fenetres.size(), 1u);
  const auto& f = c.fenetres[0];
  EXPECT_EQ(f.etiquette, "main");
  EXPECT_EQ(f.titre, "Tarvane");
  EXPECT_EQ(f.adresse, "index.html");
  EXPECT_EQ(f.largeur, 1100);
  EXPECT_EQ(f.hauteur, 760);
  EXPECT_EQ(f.largeurMin, 380);
  EXPECT_EQ(f.hauteurMin, 560);
  EXPECT_FALSE(f.centree);
  EXPECT_TRUE(f.creeeAuDemarrage);
  EXPECT_TRUE(f.redimensionnable);
  EXPECT_TRUE(f.decoree);
  // The development address exists as a constant, yet the compiled context leaves its own field
  // empty.
  EXPECT_FALSE(c.adresseDeveloppement);
#ifdef _WIN32
  EXPECT_FALSE(c.icone);  // the executable's own icon group serves instead
#else
  ASSERT_TRUE(c.icone);
  EXPECT_EQ(c.icone->rgba.size(), 4096u);
#endif
  ASSERT_TRUE(c.acces);
  ASSERT_NE(c.fichiers, nullptr);
}

}  // namespace
}  // namespace tarvane
