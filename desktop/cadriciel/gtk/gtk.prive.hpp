// The GTK 3 / WebKitGTK 4.1 backend: private declarations shared by its files.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "app/constructeur.hpp"
#include "app/socle.hpp"
#include "glib/gobjet.hpp"
#include "pont/pont.hpp"

namespace cadriciel::gtk {

using glib::ErreurG;
using glib::ObjetG;
using glib::Possede;
using glib::TexteG;

#ifdef CADRICIEL_AUTOMATISATION
inline constexpr bool AUTOMATISATION = true;
#else
inline constexpr bool AUTOMATISATION = false;
#endif

/// The program's own scheme: pages are "tarvane://localhost/..." (ORIGINE_PROGRAMME).
inline constexpr const char* SCHEMA = "tarvane";
/// The bridge's transport scheme.
inline constexpr const char* SCHEMA_PONT = "ipc";

class ApplicationGtk;
class InstanceGtk;

ObjetG<GdkPixbuf> pixbufDe(const Image& image);

/// Whether the web view's context menu may offer this entry (text and editing ones only).
bool actionMenuAdmise(WebKitContextMenuAction action);
/// Removes from `menu` (and its sub-menus) every entry actionMenuAdmise refuses, and the
/// separators left at an end or doubled.
void filtrerMenuContextuel(WebKitContextMenu* menu);

/// A web view of a window, with its bridge identity.
class VueWkg {
 public:
  VueWkg(ApplicationGtk& application, const ConfigFenetre& config, std::uint32_t id);
  ~VueWkg();
  GtkWidget* widget() const { return GTK_WIDGET(vue_.get()); }
  WebKitWebView* vue() const { return vue_.get(); }
  const pont::Vue& identite() const { return identite_; }
  void charger(const std::string& adresse);
  /// Delivers one channel message to the current page (main thread).
  void livrer(std::uint64_t generation, std::uint32_t canal, std::uint64_t index,
              const std::string& message);
  std::uint64_t generation() const { return generation_; }

 private:
  static void chargement_cb(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean politique_cb(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                               gpointer);
  static GtkWidget* creation_cb(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean autorisation_cb(WebKitWebView*, WebKitPermissionRequest*, gpointer);
  static gboolean menu_cb(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                          gpointer);
  static void fermeture_cb(WebKitWebView*, gpointer);
  /// Installs the desktop global with a new key, for the next page the view loads.
  void installerCle();

  ApplicationGtk& application_;
  ObjetG<WebKitUserContentManager> contenu_;
  std::string motifPages_;
  std::string cleInstallee_;
  ObjetG<WebKitWebView> vue_;
  pont::Vue identite_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<VueWkg*> vivante_;
};

class FenetreGtk final : public Fenetre {
 public:
  FenetreGtk(ApplicationGtk& application, const ConfigFenetre& config, std::uint32_t idVue);
  ~FenetreGtk() override;
  const std::string& etiquette() const override { return etiquette_; }
  Resultat<void> montrer() override;
  Resultat<void> demineuriser() override;
  Resultat<void> focaliser() override;
  Resultat<void> basculerMaximisation() override;
  std::string titre() const override;
  bool visible() const override;
  bool minimisee() const override;
  bool maximisee() const override;
  bool pleinEcran() const override;
  bool focalisee() const override;
  bool redimensionnable() const override;
  bool decoree() const override;
  Dimensions tailleInterieure() const override;
  Dimensions tailleExterieure() const override;
  Position positionExterieure() const override;
  double facteurEchelle() const override;

  VueWkg& vue() { return *vue_; }
  void fermer();
  bool detruite() const { return fenetre_ == nullptr; }

 private:
  static void destruction_cb(GtkWidget*, gpointer);
  static gboolean etat_cb(GtkWidget*, GdkEventWindowState*, gpointer);

  ApplicationGtk& application_;
  std::string etiquette_;
  GtkWidget* fenetre_ = nullptr;  // owned by GTK (a toplevel); cleared when destroyed
  std::unique_ptr<VueWkg> vue_;
  GdkWindowState etat_ = GdkWindowState(0);
};

/// The tray icon (StatusNotifierItem through libayatana-appindicator).
class BarreAyi {
 public:
  static Resultat<std::unique_ptr<BarreAyi>> creer(ApplicationGtk& application,
                                                   DescriptionBarre description);
  ~BarreAyi();

 private:
  BarreAyi() = default;
  static void activation_cb(GtkMenuItem*, gpointer);
  struct Element {
    BarreAyi* barre;
    std::string id;
  };
  ApplicationGtk* application_ = nullptr;
  DescriptionBarre description_;
  ObjetG<GDBusConnection> bus_;  // the session bus, connected before the indicator
  ObjetG<GObject> indicateur_;
  ObjetG<GtkWidget> menu_;  // floating reference sunk by us
  std::vector<std::unique_ptr<Element>> elements_;
  std::string dossierIcone_;
};

class ApplicationGtk final : public SocleFenetres<FenetreGtk> {
 public:
  ApplicationGtk(Contexte contexte, std::vector<std::unique_ptr<Greffon>> greffons,
                 Installation installation, NouveauLancement nouveauLancement);
  ~ApplicationGtk() override;
  /// Everything that can fail when the application is built.
  Resultat<void> preparer();

  // Application
  void quitter(int code) override;
  void surBouclePrincipale(std::function<void()> tache) override;
  Resultat<void> creerIconeBarre(DescriptionBarre description) override;
  Resultat<void> ceder(const std::function<Resultat<void>()>& demarrer) override;

  // ApplicationConstruite
  int executer(std::function<void(EvenementExecution)> rappel) override;

  // For the backend's own parts.
  WebKitWebContext* contexteWeb() const { return web_.get(); }
  GtkApplication* applicationGtk() const;
  VueWkg* vueParWidget(WebKitWebView* vue);
  void fenetreDetruite(FenetreGtk* fenetre);

 private:
  static void schema_cb(WebKitURISchemeRequest*, gpointer);
  static void pont_cb(WebKitURISchemeRequest*, gpointer);
  static void automatisation_cb(WebKitWebContext*, WebKitAutomationSession*, gpointer);
  static void telechargement_cb(WebKitWebContext*, WebKitDownload*, gpointer);
  static WebKitWebView* vueAutomatisation_cb(WebKitAutomationSession*, gpointer);
  void servirSchema(WebKitURISchemeRequest* requete);
  void servirPont(WebKitURISchemeRequest* requete);
  Resultat<void> ouvrirFenetre(const ConfigFenetre& config, std::uint32_t idVue) override;
  /// Takes out of the environment again the variables the start put there.
  void retablirEnvironnement();

  std::vector<const char*> variablesDemarrage_;  // set by preparer() for GTK's and WebKit's start
  std::unique_ptr<InstanceGtk> instance_;        // outlives the web context and the windows
  ObjetG<WebKitWebContext> web_;
  std::unique_ptr<BarreAyi> barre_;
  Possede<GMainLoop, g_main_loop_unref> boucle_principale_;
};

}  // namespace cadriciel::gtk
