// What the Windows program registers: the relaunch plugin, the URL opener with the program's
// URL scope and the application and window queries before it is built, and the self-update
// plugin with its compiled-in feed and key in the setup hook.
#include "raccords.hpp"

#include <gtest/gtest.h>

#include "faux.hpp"

namespace {

TEST(RaccordsWindows, TheProgramRegistersItsPlugins) {
  const auto relance = tarvane::raccords::greffonRelance();
  ASSERT_TRUE(relance);
  EXPECT_EQ(relance->nom(), "process");
  const auto requetes = tarvane::raccords::greffonsRequetes();
  ASSERT_EQ(requetes.size(), 2u);
  EXPECT_EQ(requetes[0]->nom(), "app");
  EXPECT_EQ(requetes[1]->nom(), "window");
  const auto mise_a_jour = tarvane::raccords::greffonMiseAJour();
  ASSERT_TRUE(mise_a_jour.ok()) << mise_a_jour.erreur().message;
  ASSERT_TRUE(mise_a_jour.valeur());
  EXPECT_EQ(mise_a_jour.valeur()->nom(), "updater");

  // The opener's scope is the program's: anything else is refused before the system sees it.
  const auto ouvreur = tarvane::raccords::greffonOuvreur();
  ASSERT_TRUE(ouvreur);
  EXPECT_EQ(ouvreur->nom(), "opener");
  essai::FauxRegistre registre;
  ASSERT_TRUE(ouvreur->enregistrer(registre).ok());
  essai::FausseApplication application;
  essai::FauxAppel appel(application);
  for (const char* adresse : {"https://exemple.fr/", "file:///C:/Windows/System32/calc.exe",
                              "C:\\Windows\\System32\\calc.exe"}) {
    const auto [ok, texte] = registre.appeler(appel, "open_url", {{"url", adresse}});
    EXPECT_FALSE(ok) << adresse;
    EXPECT_NE(texte.find("the URL scope does not admit it"), std::string::npos) << texte;
  }
}

}  // namespace
