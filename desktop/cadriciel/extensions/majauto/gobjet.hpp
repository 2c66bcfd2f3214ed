/*
 * Lets std::unique_ptr release GLib objects and errors through their own functions on every way
 * out of a scope.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace cadriciel::majauto {

// Owns one reference to a GObject.
struct LibererObjet {
  // Not reached for a null pointer, as unique_ptr then skips its deleter.
  void operator()(gpointer objet) const { g_object_unref(objet); }
};
template <class T>
using Objet = std::unique_ptr<T, LibererObjet>;

struct LibererErreur {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErreurG = std::unique_ptr<GError, LibererErreur>;

}  // namespace cadriciel::majauto
