/*
 * Builds a GTK 3 toplevel window around one web view, and carries out commands and state queries
 * on it. The constructor applies the configuration, connects the signals, then loads the start
 * page and shows the window. GTK owns the widget and can destroy it before this object goes, so
 * destruction_cb clears fenetre_ and tells the application. From then on commands return an error,
 * and getters give false, empty or default values. Iconified and fullscreen are read from etat_,
 * which etat_cb refreshes; the other getters here ask GTK.
 */
#include "gtk/gtk.prive.hpp"

namespace cadriciel::gtk {
namespace {

Resultat<void> fermee() { return erreur("the window is closed"); }

}  // namespace

FenetreGtk::FenetreGtk(ApplicationGtk& application, const ConfigFenetre& config,
                       std::uint32_t idVue)
    : application_(application), etiquette_(config.etiquette) {
  fenetre_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(fenetre_);
  // Gives the window the application identifier the desktop matches it to its entry by.
  gtk_window_set_application(w, application.applicationGtk());
  gtk_window_set_title(w, config.titre.c_str());
  gtk_window_set_default_size(w, config.largeur, config.hauteur);
  gtk_window_set_resizable(w, config.redimensionnable);
  gtk_window_set_decorated(w, config.decoree);
  gtk_window_set_position(w, config.centree ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  if (config.largeurMin || config.hauteurMin) {
    GdkGeometry geometrie{};
    // A side left unset becomes 0, which imposes no minimum: a width of 400 alone gives 400 x 0.
    geometrie.min_width = config.largeurMin.value_or(0);
    geometrie.min_height = config.hauteurMin.value_or(0);
    gtk_window_set_geometry_hints(w, nullptr, &geometrie, GDK_HINT_MIN_SIZE);
  }
  if (const auto& icone = application.contexte().icone) {
    if (auto pixbuf = pixbufDe(*icone)) gtk_window_set_icon(w, pixbuf.get());
  }
  // Connected before the window is shown, so that its first state change already reaches etat_.
  g_signal_connect(fenetre_, "destroy", G_CALLBACK(destruction_cb), this);
  g_signal_connect(fenetre_, "window-state-event", G_CALLBACK(etat_cb), this);

  vue_ = std::make_unique<VueWkg>(application, config, idVue);
  gtk_container_add(GTK_CONTAINER(fenetre_), vue_->widget());
  vue_->charger(application.adresseDepart(config));
  gtk_widget_show_all(fenetre_);
}

FenetreGtk::~FenetreGtk() {
  // Destroying the widget runs destruction_cb before this returns, so the application is told
  // while this object and vue_ still exist. With the window already gone, nothing happens here.
  fermer();
  vue_.reset();
}

void FenetreGtk::fermer() {
  if (!fenetre_) return;
  GtkWidget* f = fenetre_;
  gtk_widget_destroy(f);  // destruction_cb clears fenetre_
}

void FenetreGtk::destruction_cb(GtkWidget*, gpointer donnee) {
  auto* soi = static_cast<FenetreGtk*>(donnee);
  // Cleared first, so that detruite() is already true when the application is told.
  soi->fenetre_ = nullptr;
  soi->application_.fenetreDetruite(soi);
}

gboolean FenetreGtk::etat_cb(GtkWidget*, GdkEventWindowState* evenement, gpointer donnee) {
  static_cast<FenetreGtk*>(donnee)->etat_ = evenement->new_window_state;
  // FALSE lets the other handlers of the event run.
  return FALSE;
}

Resultat<void> FenetreGtk::montrer() {
  if (!fenetre_) return fermee();
  gtk_widget_show(fenetre_);
  return {};
}

Resultat<void> FenetreGtk::demineuriser() {
  if (!fenetre_) return fermee();
  gtk_window_deiconify(GTK_WINDOW(fenetre_));
  return {};
}

Resultat<void> FenetreGtk::focaliser() {
  if (!fenetre_) return fermee();
  gtk_window_present(GTK_WINDOW(fenetre_));
  return {};
}

Resultat<void> FenetreGtk::basculerMaximisation() {
  if (!fenetre_) return fermee();
  if (gtk_window_is_maximized(GTK_WINDOW(fenetre_))) {
    gtk_window_unmaximize(GTK_WINDOW(fenetre_));
  } else {
    gtk_window_maximize(GTK_WINDOW(fenetre_));
  }
  return {};
}

std::string FenetreGtk::titre() const {
  const char* t = fenetre_ ? gtk_window_get_title(GTK_WINDOW(fenetre_)) : nullptr;
  // GTK gives null for a title never set, and a std::string must not be built from null.
  return t ? t : "";
}
bool FenetreGtk::visible() const { return fenetre_ && gtk_widget_get_visible(fenetre_); }
bool FenetreGtk::minimisee() const { return fenetre_ && (etat_ & GDK_WINDOW_STATE_ICONIFIED); }
bool FenetreGtk::maximisee() const {
  return fenetre_ && gtk_window_is_maximized(GTK_WINDOW(fenetre_));
}
bool FenetreGtk::pleinEcran() const { return fenetre_ && (etat_ & GDK_WINDOW_STATE_FULLSCREEN); }
bool FenetreGtk::focalisee() const {
  return fenetre_ && gtk_window_is_active(GTK_WINDOW(fenetre_));
}
bool FenetreGtk::redimensionnable() const {
  return fenetre_ && gtk_window_get_resizable(GTK_WINDOW(fenetre_));
}
bool FenetreGtk::decoree() const {
  return fenetre_ && gtk_window_get_decorated(GTK_WINDOW(fenetre_));
}

Dimensions FenetreGtk::tailleInterieure() const {
  if (!fenetre_) return {};
  int l = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(fenetre_), &l, &h);
  return {l, h};
}

Dimensions FenetreGtk::tailleExterieure() const {
  GdkWindow* g = fenetre_ ? gtk_widget_get_window(fenetre_) : nullptr;
  // A widget has no GdkWindow until it is realized; the size GTK holds for the window stands in.
  if (!g) return tailleInterieure();
  GdkRectangle cadre;
  gdk_window_get_frame_extents(g, &cadre);
  return {cadre.width, cadre.height};
}

Position FenetreGtk::positionExterieure() const {
  if (!fenetre_) return {};
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(fenetre_), &x, &y);
  return {x, y};
}

double FenetreGtk::facteurEchelle() const {
  // GTK 3 scale factors are whole numbers: 2 gives 2.0.
  return fenetre_ ? static_cast<double>(gtk_widget_get_scale_factor(fenetre_)) : 1.0;
}

}  // namespace cadriciel::gtk
