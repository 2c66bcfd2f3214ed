// RAII holders for GLib memory and GObject references, so no path can leak or unref twice.
// Shared by the GTK backend and the plugins that use GLib.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace cadriciel::glib {

/// Calls `Liberer` on a held pointer (a GLib `*_free` or `*_unref` function).
template <auto Liberer>
struct Liberateur {
  template <typename T>
  void operator()(T* pointeur) const {
    Liberer(pointeur);
  }
};

/// Sole owner of a GLib structure or boxed value released by `Liberer` (g_uri_unref,
/// g_bytes_unref…).
template <typename T, auto Liberer>
using Possede = std::unique_ptr<T, Liberateur<Liberer>>;

/// Holds one reference to a GObject.
template <typename T>
class ObjetG {
 public:
  ObjetG() = default;
  /// Takes over a reference the caller owns (a "transfer full" result).
  static ObjetG adopter(T* objet) { return ObjetG(objet); }
  /// Adds a reference of its own ("transfer none" results, signal arguments).
  static ObjetG partager(T* objet) {
    if (objet) g_object_ref(objet);
    return ObjetG(objet);
  }

  ObjetG(const ObjetG& autre) : objet_(autre.objet_) {
    if (objet_) g_object_ref(objet_);
  }
  ObjetG(ObjetG&& autre) noexcept : objet_(std::exchange(autre.objet_, nullptr)) {}
  ObjetG& operator=(ObjetG autre) noexcept {
    std::swap(objet_, autre.objet_);
    return *this;
  }
  ~ObjetG() {
    if (objet_) g_object_unref(objet_);
  }

  T* get() const { return objet_; }
  explicit operator bool() const { return objet_ != nullptr; }

 private:
  explicit ObjetG(T* objet) : objet_(objet) {}
  T* objet_ = nullptr;
};

/// Holds memory to release with g_free (texts from GLib).
class TexteG {
 public:
  explicit TexteG(char* texte = nullptr) : texte_(texte) {}
  TexteG(const TexteG&) = delete;
  TexteG& operator=(const TexteG&) = delete;
  TexteG(TexteG&& autre) noexcept : texte_(std::exchange(autre.texte_, nullptr)) {}
  ~TexteG() { g_free(texte_); }
  const char* get() const { return texte_; }
  explicit operator bool() const { return texte_ != nullptr; }

 private:
  char* texte_;
};

/// Holds a GError.
class ErreurG {
 public:
  ErreurG() = default;
  ErreurG(const ErreurG&) = delete;
  ErreurG& operator=(const ErreurG&) = delete;
  ~ErreurG() {
    if (erreur_) g_error_free(erreur_);
  }
  GError** sortie() { return &erreur_; }
  const char* message() const { return erreur_ ? erreur_->message : "unknown error"; }
  explicit operator bool() const { return erreur_ != nullptr; }

 private:
  GError* erreur_ = nullptr;
};

}  // namespace cadriciel::glib
