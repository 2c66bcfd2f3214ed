// The compiled-in context: everything the framework needs to create the windows, answer the
// bridge and serve the page. Built once per process, on the start-up thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/image.hpp"
#include "fichiers/table.hpp"
#include "noyau/resultat.hpp"
#include "pont/acces.hpp"

namespace cadriciel {

/// Origin of the pages served from the embedded files (the program's own scheme).
inline constexpr std::string_view ORIGINE_PROGRAMME = "tarvane://localhost";

struct VersionSemantique {
  int majeur = 0;
  int mineur = 0;
  int correctif = 0;
};

struct InfosPaquet {
  std::string nom;
  VersionSemantique version;
  std::string auteurs;
  std::string description;
};

struct Identite {
  std::string produit;
  std::string version;
  std::string identifiant;  // bundle identifier, names the data folder
  std::string programme;
};

struct ConfigFenetre {
  std::string etiquette;
  std::string titre;
  std::string adresse;  // application-relative ("index.html") or absolute in development
  int largeur = 800;
  int hauteur = 600;
  std::optional<int> largeurMin, hauteurMin;
  bool centree = false;
  bool creeeAuDemarrage = true;
  bool redimensionnable = true;
  bool decoree = true;
};

struct Contexte {
  Identite identite;
  InfosPaquet paquet;
  std::vector<ConfigFenetre> fenetres;
  /// Content security policy sent with every HTML file (script hashes added when served).
  std::string politique;
  /// Set in a development build: pages come from this address instead of the table.
  std::optional<std::string> adresseDeveloppement;
  const fichiers::Table* fichiers = nullptr;
  std::optional<Image> icone;
  std::shared_ptr<const pont::ControleAcces> acces;
};

/// Origin of the program's own pages: ORIGINE_PROGRAMME, or in a development build the
/// origin of the development address ("http://localhost:5173").
std::string origineLocale(const std::optional<std::string>& adresseDeveloppement);

/// What every backend checks before it builds an application from the context: at least
/// one window, unique non-empty labels, embedded files (or a development address) and an
/// identifier.
Resultat<void> verifierContexte(const Contexte& contexte);

}  // namespace cadriciel
