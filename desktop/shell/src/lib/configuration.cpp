#include "configuration.hpp"

#include <cstdlib>
#include <iterator>

#include "embarque.hpp"
#include "raccords.hpp"

#ifndef TARVANE_VERSION
#error "TARVANE_VERSION must come from the build (file VERSION)"
#endif

namespace tarvane {

cadriciel::Resultat<cadriciel::Contexte> contexteCompile() {
#ifdef TARVANE_ESSAIS
  if (const char* echec = std::getenv("TARVANE_ESSAI_ECHEC");
      echec && std::string_view(echec) == "contexte") {
    return cadriciel::erreur("forced failure of the compiled-in context (test build)");
  }
#endif
  cadriciel::Contexte contexte;
  contexte.identite = {"Tarvane", TARVANE_VERSION, "fr.quobrane.ferrowvolets", "app"};
  contexte.paquet = {"Tarvane",
                     {TARVANE_VERSION_MAJEUR, TARVANE_VERSION_MINEUR, TARVANE_VERSION_CORRECTIF},
                     "Cobalt Wren",
                     "Logiciel de bureau Tarvane"};

  cadriciel::ConfigFenetre principale;
  principale.etiquette = "main";
  principale.titre = "Tarvane";
  principale.adresse = "index.html";
  principale.largeur = 1100;
  principale.hauteur = 760;
  principale.largeurMin = 380;
  principale.hauteurMin = 560;
  principale.centree = false;
  principale.creeeAuDemarrage = true;
  contexte.fenetres.push_back(std::move(principale));

  contexte.politique = std::string(POLITIQUE_SECURITE);
#ifdef TARVANE_DEVELOPPEMENT
  contexte.adresseDeveloppement = std::string(ADRESSE_DEVELOPPEMENT);
#endif
  contexte.fichiers = &embarque::TABLE;
#ifdef TARVANE_ICONE_CONTEXTE
  contexte.icone =
      cadriciel::Image{32, 32, {std::begin(embarque::ICONE_RGBA), std::end(embarque::ICONE_RGBA)}};
#endif
  contexte.acces = raccords::controleAcces(cadriciel::origineLocale(contexte.adresseDeveloppement));
  return contexte;
}

}  // namespace tarvane
