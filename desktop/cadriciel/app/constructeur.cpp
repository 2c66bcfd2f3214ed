// The builder's platform-free part; each backend defines `construire`.
#include "app/constructeur.hpp"

namespace cadriciel {

Constructeur::Constructeur() = default;
Constructeur::~Constructeur() = default;
Constructeur::Constructeur(Constructeur&&) noexcept = default;
Constructeur& Constructeur::operator=(Constructeur&&) noexcept = default;

// Keeps the pointer untested, even when it is null; SocleApplication::verifier is what refuses a
// missing plugin.
Constructeur& Constructeur::greffon(std::unique_ptr<Greffon> greffon) {
  greffons_.push_back(std::move(greffon));
  return *this;
}

// Replaces the hook of an earlier call, whereas greffon adds to a list; an empty hook is accepted
// and skipped at start-up.
Constructeur& Constructeur::installation(Installation installation) {
  installation_ = std::move(installation);
  return *this;
}

Constructeur& Constructeur::nouveauLancement(NouveauLancement rappel) {
  nouveauLancement_ = std::move(rappel);
  return *this;
}

}  // namespace cadriciel
