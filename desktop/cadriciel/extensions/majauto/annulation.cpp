/*
 * Passes a cancellation on to its watchers, with one mutex guarding the flag, the callbacks and
 * their removal.
 */
#include "majauto/annulation.hpp"

namespace cadriciel::majauto {

Annulation::Veille::Veille(Veille&& autre) noexcept
    : annulation_(autre.annulation_), numero_(autre.numero_) {
  // The emptied watch must not erase the entry that the new one now answers for.
  autre.annulation_ = nullptr;
}

Annulation::Veille::~Veille() {
  if (annulation_ == nullptr) return;
  std::lock_guard garde(annulation_->verrou_);
  annulation_->rappels_.erase(numero_);
}

void Annulation::annuler() {
  std::lock_guard garde(verrou_);
  if (annulee_) return;
  annulee_ = true;
  // The callbacks run with verrou_ held, and it is not recursive: one that calls back into this
  // token, or ends a Veille of it, would deadlock.
  for (auto& [numero, rappel] : rappels_) rappel();
  rappels_.clear();
}

bool Annulation::annulee() const {
  std::lock_guard garde(verrou_);
  return annulee_;
}

Annulation::Veille Annulation::surveiller(std::function<void()> rappel) {
  std::lock_guard garde(verrou_);
  if (annulee_) {
    rappel();
    return Veille(nullptr, 0);
  }
  rappels_.emplace(suivant_, std::move(rappel));
  return Veille(this, suivant_++);
}

}  // namespace cadriciel::majauto
