// The tray icon as a StatusNotifierItem (libayatana-appindicator). The indicator reports no
// clicks: its menu is the only way in.
#include <glib/gstdio.h>
#include <libayatana-appindicator/app-indicator.h>

#include "gtk/gtk.prive.hpp"
#include "noyau/restes.hpp"

namespace cadriciel::gtk {
namespace {

constexpr std::string_view PREFIXE_DOSSIER = "tarvane-barre";

}  // namespace

Resultat<std::unique_ptr<BarreAyi>> BarreAyi::creer(ApplicationGtk& application,
                                                    DescriptionBarre description) {
  if (description.id.empty()) return erreur("the tray icon has no identifier");
  std::unique_ptr<BarreAyi> barre(new BarreAyi());
  barre->application_ = &application;
  barre->description_ = std::move(description);
  const auto& d = barre->description_;

  barre->menu_ = ObjetG<GtkWidget>::adopter(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  for (const auto& entree : d.menu.entrees) {
    GtkWidget* element = nullptr;
    if (const auto* e = std::get_if<ElementMenu>(&entree)) {
      if (e->id.empty()) return erreur("a menu item has no identifier");
      element = gtk_menu_item_new_with_label(e->texte.c_str());
      gtk_widget_set_sensitive(element, e->actif);
      auto& lien =
          barre->elements_.emplace_back(std::make_unique<Element>(Element{barre.get(), e->id}));
      g_signal_connect(element, "activate", G_CALLBACK(activation_cb), lien.get());
    } else {
      element = gtk_separator_menu_item_new();
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(barre->menu_.get()), element);
  }
  gtk_widget_show_all(barre->menu_.get());

  // The indicator takes its icon from a file: the compiled-in icon goes to a user-only
  // temporary folder for the life of the program. Those of runs that crashed go first.
  std::string nomIcone = "image-missing";
  if (d.icone) {
    auto pixbuf = pixbufDe(*d.icone);
    if (!pixbuf) return erreur("the tray icon image is invalid");
    retirerDossiersOrphelins(g_get_tmp_dir(), PREFIXE_DOSSIER);
    ErreurG e;
    TexteG dossier(g_dir_make_tmp(modeleDossierTemporaire(PREFIXE_DOSSIER).c_str(), e.sortie()));
    if (!dossier) return erreur(std::string("cannot store the tray icon: ") + e.message());
    barre->dossierIcone_ = dossier.get();
    const std::string fichier = barre->dossierIcone_ + "/" + d.id + ".png";
    if (!gdk_pixbuf_save(pixbuf.get(), fichier.c_str(), "png", e.sortie(), nullptr)) {
      return erreur(std::string("cannot store the tray icon: ") + e.message());
    }
    nomIcone = d.id;
  }
  // The indicator asks for the session bus asynchronously while it already watches for the
  // tray host; under load it now and then goes on without a connection and never registers.
  // With the bus connected here first, its request is answered at once.
  ErreurG erreurBus;
  barre->bus_ = ObjetG<GDBusConnection>::adopter(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, erreurBus.sortie()));
  AppIndicator* indicateur =
      app_indicator_new(d.id.c_str(), nomIcone.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!indicateur) return erreur("cannot create the tray icon");
  barre->indicateur_ = ObjetG<GObject>::adopter(G_OBJECT(indicateur));
  if (!barre->dossierIcone_.empty()) {
    app_indicator_set_icon_theme_path(indicateur, barre->dossierIcone_.c_str());
    app_indicator_set_icon_full(indicateur, nomIcone.c_str(), d.infobulle.c_str());
  }
  // The indicator has no tooltip of its own; its title is what hosts show on hover.
  app_indicator_set_title(indicateur, d.infobulle.c_str());
  app_indicator_set_menu(indicateur, GTK_MENU(barre->menu_.get()));
  app_indicator_set_status(indicateur, APP_INDICATOR_STATUS_ACTIVE);
  return barre;
}

BarreAyi::~BarreAyi() {
  indicateur_ = {};
  if (menu_) gtk_widget_destroy(menu_.get());  // our reference goes with the member
  if (!dossierIcone_.empty()) {
    const std::string fichier = dossierIcone_ + "/" + description_.id + ".png";
    g_unlink(fichier.c_str());
    g_rmdir(dossierIcone_.c_str());
  }
}

void BarreAyi::activation_cb(GtkMenuItem*, gpointer donnee) {
  auto* element = static_cast<Element*>(donnee);
  auto* barre = element->barre;
  if (barre->description_.surMenu) barre->description_.surMenu(*barre->application_, element->id);
}

}  // namespace cadriciel::gtk
