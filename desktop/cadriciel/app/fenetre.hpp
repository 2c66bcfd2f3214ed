// A window of the application, as the shell and the plugins see it.
#pragma once

#include <string>

#include "noyau/resultat.hpp"

namespace cadriciel {

struct Dimensions {
  int largeur = 0;
  int hauteur = 0;
};

struct Position {
  int x = 0;
  int y = 0;
};

class Fenetre {
 public:
  virtual ~Fenetre() = default;
  virtual const std::string& etiquette() const = 0;

  // Each of these may fail alone; none of them moves or resizes the window.
  virtual Resultat<void> montrer() = 0;
  virtual Resultat<void> demineuriser() = 0;
  virtual Resultat<void> focaliser() = 0;
  /// The framework's own maximise toggle (the title bar's double click).
  virtual Resultat<void> basculerMaximisation() = 0;

  // Read-only queries.
  virtual std::string titre() const = 0;
  virtual bool visible() const = 0;
  virtual bool minimisee() const = 0;
  virtual bool maximisee() const = 0;
  virtual bool pleinEcran() const = 0;
  virtual bool focalisee() const = 0;
  virtual bool redimensionnable() const = 0;
  virtual bool decoree() const = 0;
  virtual Dimensions tailleInterieure() const = 0;
  virtual Dimensions tailleExterieure() const = 0;
  virtual Position positionExterieure() const = 0;
  virtual double facteurEchelle() const = 0;
};

}  // namespace cadriciel
