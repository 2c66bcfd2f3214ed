// Errors as values: every fallible call of the framework answers a Resultat.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace cadriciel {

/// A failure, described for a person (the text is what reaches the user or the page).
struct Erreur {
  std::string message;
};

/// Either a value of type T or an Erreur.
template <typename T>
class [[nodiscard]] Resultat {
 public:
  Resultat(T valeur) : etat_(std::in_place_index<0>, std::move(valeur)) {}
  Resultat(Erreur erreur) : etat_(std::in_place_index<1>, std::move(erreur)) {}

  bool ok() const { return etat_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& valeur() & { return std::get<0>(etat_); }
  const T& valeur() const& { return std::get<0>(etat_); }
  T&& valeur() && { return std::get<0>(std::move(etat_)); }
  const Erreur& erreur() const { return std::get<1>(etat_); }

 private:
  std::variant<T, Erreur> etat_;
};

/// Success without a value, or an Erreur.
template <>
class [[nodiscard]] Resultat<void> {
 public:
  Resultat() = default;
  Resultat(Erreur erreur) : erreur_(std::move(erreur)), echec_(true) {}

  bool ok() const { return !echec_; }
  explicit operator bool() const { return ok(); }
  const Erreur& erreur() const { return erreur_; }

 private:
  Erreur erreur_;
  bool echec_ = false;
};

inline Erreur erreur(std::string message) { return Erreur{std::move(message)}; }

}  // namespace cadriciel
