// Assembling and running an application.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/application.hpp"
#include "app/contexte.hpp"
#include "noyau/resultat.hpp"
#include "pont/greffon.hpp"

namespace cadriciel {

/// Run once on the main thread after the loop has started and the windows exist.
using Installation = std::function<Resultat<void>(Application&)>;

/// Run on the main thread when the program is started again in the same user session while
/// this one runs; the second process then ends with 0.
using NouveauLancement = std::function<void(Application&)>;

/// What the loop reports to the run-event callback.
enum class EvenementExecution { pret, sortieDemandee, sortie };

/// A built application, ready to run its event loop.
class ApplicationConstruite {
 public:
  virtual ~ApplicationConstruite() = default;
  /// Runs the event loop until the program ends; answers the exit code.
  virtual int executer(std::function<void(EvenementExecution)> rappel) = 0;
};

class Constructeur {
 public:
  Constructeur();
  ~Constructeur();
  Constructeur(Constructeur&&) noexcept;
  Constructeur& operator=(Constructeur&&) noexcept;

  /// Plugins keep their registration order. A null plugin is an error at build time.
  Constructeur& greffon(std::unique_ptr<Greffon> greffon);
  Constructeur& installation(Installation installation);
  Constructeur& nouveauLancement(NouveauLancement rappel);

  /// Builds the application with the context (window system, web context, bridge, plugins).
  Resultat<std::unique_ptr<ApplicationConstruite>> construire(Contexte contexte) &&;

 private:
  std::vector<std::unique_ptr<Greffon>> greffons_;
  Installation installation_;
  NouveauLancement nouveauLancement_;
};

}  // namespace cadriciel
