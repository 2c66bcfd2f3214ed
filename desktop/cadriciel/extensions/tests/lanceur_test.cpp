// What the URL opener hands to the system: addresses only, never a path or a program. Run
// on Linux and, built for Windows, under wine.
#include "ouvreur/lanceur.hpp"

#include <gtest/gtest.h>

namespace {

using cadriciel::ouvreur::adresse_ouvrable;

TEST(Lanceur, OnlyWebMailAndTelephoneAddressesGoToTheSystem) {
  for (const char* oui :
       {"https://code.exemple.fr/equipe/depot/src/branch/versions", "HTTP://exemple.fr/",
        "http://exemple.fr:8080/a?b#c", "mailto:contact@exemple.fr", "tel:+33123456789"})
    EXPECT_TRUE(adresse_ouvrable(oui)) << oui;
  for (const char* non :
       {"file:///etc/passwd", "C:\\Windows\\System32\\calc.exe", "calc.exe", "\\\\serveur\\partage",
        "smb://serveur/partage", "javascript:alert(1)", "https:///chemin", "https:exemple.fr",
        "https://exemple.fr/a b", " https://exemple.fr", "https://exemple.fr\\..\\x",
        "mailto:", "https://ex\xc3\xa9.fr/", "ms-settings:", ""})
    EXPECT_FALSE(adresse_ouvrable(non)) << non;
}

TEST(Lanceur, TheLaunchRefusesAnythingElseBeforeTheSystemSeesIt) {
  for (const char* non : {"C:\\Windows\\System32\\calc.exe", "/bin/sh", "file:///bin/sh"}) {
    const auto r = cadriciel::ouvreur::lancer_par_defaut(non);
    ASSERT_FALSE(r.ok()) << non;
    EXPECT_EQ(r.erreur().message, std::string("not an address to open: ") + non);
  }
}

}  // namespace
