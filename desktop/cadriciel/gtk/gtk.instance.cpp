#include "gtk/gtk.instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cadriciel::gtk {
namespace {

// RequestName's flag and answer (the message bus specification).
constexpr guint32 SANS_FILE_D_ATTENTE = 4;
constexpr guint32 PROPRIETAIRE_PRINCIPAL = 1;

std::string systeme(const std::string& quoi) { return quoi + ": " + std::strerror(errno); }

/// Calls a method of the message bus itself; its one number of an answer, or 0 on failure.
guint32 demanderAuBus(GDBusConnection* bus, const char* methode, GVariant* parametres) {
  const glib::Possede<GVariant, g_variant_unref> reponse(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", methode,
      parametres, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  guint32 resultat = 0;
  if (reponse) g_variant_get(reponse.get(), "(u)", &resultat);
  return resultat;
}

/// GLib warns when a registered application is finalised other than at the end of
/// g_application_run, which this program does not use for its loop. An application object
/// goes with the process instead: its last reference is left to the process's end, which
/// also drops the bus connection and the name.
void laisserALaFinDuProcessus(GtkApplication* application) {
  g_signal_handlers_disconnect_matched(application, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                       reinterpret_cast<gpointer>(InstanceGtk::activation_cb),
                                       nullptr);
  g_object_ref(application);
}

}  // namespace

Resultat<std::unique_ptr<InstanceGtk>> InstanceGtk::enregistrer(
    const std::string& identifiant, const JetonsDemarrage& demarrage,
    std::function<void()> surActivation) {
  if (!g_application_id_is_valid(identifiant.c_str()))
    return erreur("\"" + identifiant + "\" is not a valid application identifier");
  std::unique_ptr<InstanceGtk> instance(new InstanceGtk());
  instance->identifiant_ = identifiant;
  instance->surActivation_ = std::move(surActivation);
  // A first program that vanished (killed) between our registration and our request is
  // found out by the request failing: register again, as the first this time.
  std::string cause;
  for (int essai = 0; essai < 3; ++essai) {
    instance->application_ = glib::ObjetG<GtkApplication>::adopter(
        gtk_application_new(identifiant.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    auto* application = G_APPLICATION(instance->application_.get());
    g_signal_connect(application, "activate", G_CALLBACK(activation_cb), instance.get());
    glib::ErreurG e;
    if (!g_application_register(application, nullptr, e.sortie()))
      return erreur("cannot register " + identifiant + " on the session bus: " + e.message());
    if (!g_application_get_is_remote(application)) {
      instance->nomTenu_ = g_application_get_dbus_connection(application) != nullptr;
      return instance;
    }
    auto passee = instance->passerLaMain(demarrage);
    if (passee) return instance;
    cause = passee.erreur().message;
    laisserALaFinDuProcessus(instance->application_.get());
  }
  return erreur("cannot reach the program already running: " + cause);
}

Resultat<void> InstanceGtk::passerLaMain(const JetonsDemarrage& demarrage) {
  auto* application = G_APPLICATION(application_.get());
  GVariantBuilder donnees;
  g_variant_builder_init(&donnees, G_VARIANT_TYPE_VARDICT);
  // Under the keys GtkApplication reads them from, so that the first program may take the
  // focus the desktop gave this start.
  for (const auto& [cle, valeur] : {std::pair{"desktop-startup-id", &demarrage.notification},
                                    std::pair{"activation-token", &demarrage.activation}}) {
    if (!valeur->empty())
      g_variant_builder_add(&donnees, "{sv}", cle, g_variant_new_string(valeur->c_str()));
  }
  glib::ErreurG e;
  const glib::Possede<GVariant, g_variant_unref> reponse(g_dbus_connection_call_sync(
      g_application_get_dbus_connection(application), identifiant_.c_str(),
      g_application_get_dbus_object_path(application), "org.freedesktop.Application", "Activate",
      g_variant_new("(a{sv})", &donnees), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr,
      e.sortie()));
  if (!reponse) return erreur(e.message());
  return {};
}

InstanceGtk::~InstanceGtk() {
  if (application_) laisserALaFinDuProcessus(application_.get());
  if (verrou_ >= 0) ::close(verrou_);  // the lock goes with the descriptor
}

bool InstanceGtk::seconde() const {
  return g_application_get_is_remote(G_APPLICATION(application_.get()));
}

void InstanceGtk::activation_cb(GApplication*, gpointer donnee) {
  auto* soi = static_cast<InstanceGtk*>(donnee);
  if (soi->surActivation_) soi->surActivation_();
}

Resultat<void> InstanceGtk::verrouiller(const std::string& dossier,
                                        std::chrono::milliseconds delai) {
  const std::string chemin = dossier + "/verrou";
  const int descripteur = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descripteur < 0) return erreur(systeme("cannot open " + chemin));
  const auto fin = std::chrono::steady_clock::now() + delai;
  while (::flock(descripteur, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      auto message = systeme("cannot lock " + chemin);
      ::close(descripteur);
      return erreur(std::move(message));
    }
    if (std::chrono::steady_clock::now() >= fin) {
      ::close(descripteur);
      return erreur("the data folder " + dossier + " is in use by another instance of the program");
    }
    g_usleep(50 * 1000);
  }
  verrou_ = descripteur;
  return {};
}

void InstanceGtk::liberer() {
  if (!nomTenu_) return;
  nomTenu_ = false;
  // GApplication has no call for this; the bus's own ReleaseName does it, answered before
  // this returns. The application object stays exported, so nothing else changes.
  demanderAuBus(g_application_get_dbus_connection(G_APPLICATION(application_.get())), "ReleaseName",
                g_variant_new("(s)", identifiant_.c_str()));
}

void InstanceGtk::reprendre() {
  auto* bus = g_application_get_dbus_connection(G_APPLICATION(application_.get()));
  if (nomTenu_ || !bus || seconde()) return;
  nomTenu_ = demanderAuBus(bus, "RequestName",
                           g_variant_new("(su)", identifiant_.c_str(), SANS_FILE_D_ATTENTE)) ==
             PROPRIETAIRE_PRINCIPAL;
}

}  // namespace cadriciel::gtk
