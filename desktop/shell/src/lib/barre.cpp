#include "barre.hpp"

#include "raccords.hpp"

namespace tarvane {

cadriciel::Menu menuBarre() {
  using cadriciel::ElementMenu;
  using cadriciel::Separateur;
  return {{
      ElementMenu{"ouvrir", "Ouvrir Tarvane", true, ""},
      Separateur{},
      ElementMenu{"monter", "\u25B2 Tout monter", true, ""},
      ElementMenu{"descendre", "\u25BC Tout descendre", true, ""},
      Separateur{},
      ElementMenu{"quitter", "Quitter", true, ""},
  }};
}

cadriciel::Resultat<void> installer(cadriciel::Application& application) {
  auto miseAJour = raccords::greffonMiseAJour();
  if (!miseAJour) return miseAJour.erreur();
  if (miseAJour.valeur()) {
    if (auto r = application.ajouterGreffon(std::move(miseAJour).valeur()); !r) return r;
  }

  cadriciel::DescriptionBarre barre;
  barre.id = "ferrow";
  barre.infobulle = "Tarvane";
  barre.icone = application.contexte().icone;
  barre.menu = menuBarre();
  barre.menuClicGauche = false;
  barre.surMenu = gererMenu;
  barre.surClic = gererClic;
  return application.creerIconeBarre(std::move(barre));
}

void gererMenu(cadriciel::Application& application, const std::string& id) {
  if (id == "ouvrir") {
    montrer(application);
  } else if (id == "monter" || id == "descendre") {
    // The page decides what to do; a failure to emit is dropped.
    (void)application.emettre("commande-rapide", id);
  } else if (id == "quitter") {
    application.quitter(0);
  }
}

void gererClic(cadriciel::Application& application, const cadriciel::EvenementBarre& evenement) {
  if (evenement.type == cadriciel::EvenementBarre::Type::clic &&
      evenement.bouton == cadriciel::BoutonSouris::gauche &&
      evenement.etat == cadriciel::EtatBouton::relache) {
    montrer(application);
  }
}

void montrer(cadriciel::Application& application) {
  cadriciel::Fenetre* fenetre = application.fenetre("main");
  if (!fenetre) return;
  (void)fenetre->montrer();
  (void)fenetre->demineuriser();
  (void)fenetre->focaliser();
}

}  // namespace tarvane
