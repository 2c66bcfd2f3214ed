// One program per user session, on GTK: the first program holds the application identifier's
// name on the session bus (through a GtkApplication, which also gives its windows the
// identifier the desktop matches them to the menu entry by) and the lock of its web data
// folder. A program started while it runs asks it to show itself, and ends.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "glib/gobjet.hpp"
#include "noyau/resultat.hpp"

namespace cadriciel::gtk {

/// What the desktop gave this process to let the program it starts take the focus: the X11
/// startup notification id and the Wayland activation token (either may be empty).
struct JetonsDemarrage {
  std::string notification;
  std::string activation;
};

class InstanceGtk {
 public:
  /// Registers `identifiant` on the session bus. The first program of the session gets
  /// `surActivation` run on its main thread each time another one hands over to it; a
  /// second one asks the first to show itself here, handing it `demarrage`, and gets the
  /// answer before this returns.
  /// Without a session bus the program runs alone (the data folder's lock still keeps a
  /// second one out of it).
  static Resultat<std::unique_ptr<InstanceGtk>> enregistrer(const std::string& identifiant,
                                                            const JetonsDemarrage& demarrage,
                                                            std::function<void()> surActivation);
  ~InstanceGtk();
  InstanceGtk(const InstanceGtk&) = delete;
  InstanceGtk& operator=(const InstanceGtk&) = delete;

  /// Another program of this session holds the name and was asked to show itself: this
  /// one has nothing more to do.
  bool seconde() const;

  /// First program: locks `dossier` (the web data folder) for the life of the process,
  /// waiting up to `delai` for a program that is ending to let it go.
  Resultat<void> verrouiller(const std::string& dossier, std::chrono::milliseconds delai);

  /// Gives up the name, so that a program started from now on becomes the session's one
  /// (and waits for the data folder). Does nothing when the name is not held.
  void liberer();
  /// Takes the name back after `liberer`, unless another program took it meanwhile.
  void reprendre();

  GtkApplication* application() const { return application_.get(); }
  static void activation_cb(GApplication*, gpointer);

 private:
  InstanceGtk() = default;
  Resultat<void> passerLaMain(const JetonsDemarrage& demarrage);

  glib::ObjetG<GtkApplication> application_;
  std::string identifiant_;
  std::function<void()> surActivation_;
  int verrou_ = -1;
  bool nomTenu_ = false;
};

}  // namespace cadriciel::gtk
