// Menus and the tray icon.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/image.hpp"

namespace cadriciel {

class Application;

struct ElementMenu {
  std::string id;
  std::string texte;
  bool actif = true;
  std::string raccourci;  // empty: no accelerator
};

struct Separateur {};

using EntreeMenu = std::variant<ElementMenu, Separateur>;

struct Menu {
  std::vector<EntreeMenu> entrees;
};

enum class BoutonSouris { gauche, droit, milieu };
enum class EtatBouton { enfonce, relache };

/// What the tray reports. Some systems (the Linux indicator) report no click at all.
struct EvenementBarre {
  enum class Type { clic, doubleClic, entree, deplacement, sortie } type = Type::clic;
  BoutonSouris bouton = BoutonSouris::gauche;
  EtatBouton etat = EtatBouton::relache;
};

using GestionnaireMenu = std::function<void(Application&, const std::string& id)>;
using GestionnaireClic = std::function<void(Application&, const EvenementBarre&)>;

struct DescriptionBarre {
  std::string id;
  std::string infobulle;
  std::optional<Image> icone;
  Menu menu;
  bool menuClicGauche = true;
  GestionnaireMenu surMenu;
  GestionnaireClic surClic;
};

}  // namespace cadriciel
