// The tray: its menu, its handlers, and bringing the window back to the front.
#pragma once

#include <string>

#include "app/application.hpp"
#include "app/barre.hpp"
#include "noyau/resultat.hpp"

namespace tarvane {

/// The tray menu: "ouvrir", separator, "monter", "descendre", separator, "quitter".
cadriciel::Menu menuBarre();

/// The setup hook: registers the self-update plugin, then creates the tray icon and menu.
cadriciel::Resultat<void> installer(cadriciel::Application& application);

void gererMenu(cadriciel::Application& application, const std::string& id);
void gererClic(cadriciel::Application& application, const cadriciel::EvenementBarre& evenement);

/// Shows, un-minimises and focuses window "main"; each step is tried even if one fails.
void montrer(cadriciel::Application& application);

}  // namespace tarvane
