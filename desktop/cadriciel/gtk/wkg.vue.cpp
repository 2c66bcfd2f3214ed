// The web view of a window: settings, navigation policy, the desktop global, and delivery
// of channel messages to the page.
#include "gtk/gtk.prive.hpp"
#include "noyau/alea.hpp"
#include "pont/global.hpp"
#include "pont/origine.hpp"

namespace cadriciel::gtk {
namespace {

// Painting stays on the CPU: the page is flat 2D, and without a real GPU (virtual machines,
// remote desktops, Xvfb) compositing through software GL measured at about twice the memory
// of the web process and a couple of frames a second on a full-window fade, against some
// 36 frames a second painting on the CPU, with a first paint no later.
ObjetG<WebKitSettings> reglages() {
  auto r = ObjetG<WebKitSettings>::adopter(webkit_settings_new());
  g_object_set(
      r.get(), "javascript-can-access-clipboard", FALSE,
      "javascript-can-open-windows-automatically", FALSE, "allow-file-access-from-file-urls", FALSE,
      "allow-universal-access-from-file-urls", FALSE, "allow-top-navigation-to-data-urls", FALSE,
      "allow-modal-dialogs", FALSE, "enable-developer-extras", AUTOMATISATION ? TRUE : FALSE,
      "enable-write-console-messages-to-stdout", AUTOMATISATION ? TRUE : FALSE,
      "enable-html5-local-storage", TRUE, "enable-webrtc", FALSE, "enable-media-stream", FALSE,
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
  return r;
}

}  // namespace

VueWkg::VueWkg(ApplicationGtk& application, const ConfigFenetre& config, std::uint32_t id)
    : application_(application), vivante_(std::make_shared<VueWkg*>(this)) {
  identite_.id = id;
  identite_.fenetre = config.etiquette;

  contenu_ = ObjetG<WebKitUserContentManager>::adopter(webkit_user_content_manager_new());
  motifPages_ = pont::motifPages(application.originePages());
  installerCle();

  auto r = reglages();
  GtkWidget* vue = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", application.contexteWeb(), "settings",
                   r.get(), "user-content-manager", contenu_.get(), "is-controlled-by-automation",
                   AUTOMATISATION ? TRUE : FALSE, nullptr));
  vue_ = ObjetG<WebKitWebView>::adopter(WEBKIT_WEB_VIEW(g_object_ref_sink(vue)));

  g_signal_connect(vue_.get(), "load-changed", G_CALLBACK(chargement_cb), this);
  g_signal_connect(vue_.get(), "decide-policy", G_CALLBACK(politique_cb), this);
  g_signal_connect(vue_.get(), "create", G_CALLBACK(creation_cb), this);
  g_signal_connect(vue_.get(), "permission-request", G_CALLBACK(autorisation_cb), this);
  g_signal_connect(vue_.get(), "context-menu", G_CALLBACK(menu_cb), this);
  if constexpr (AUTOMATISATION)
    g_signal_connect(vue_.get(), "close", G_CALLBACK(fermeture_cb), this);
  chargement_cb(vue_.get(), WEBKIT_LOAD_COMMITTED, this);  // binds the first page's transport
}

VueWkg::~VueWkg() {
  if (vue_) g_signal_handlers_disconnect_by_data(vue_.get(), this);
  application_.pont().oublierPage(identite_.id);
}

void VueWkg::installerCle() {
  cleInstallee_ = cleAleatoire();
  const char* admis[] = {motifPages_.c_str(), nullptr};
  const std::string source =
      pont::scriptGlobal(identite_.fenetre, cleInstallee_) + application_.scriptsGreffons();
  const Possede<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, admis, nullptr));
  webkit_user_content_manager_remove_all_scripts(contenu_.get());
  webkit_user_content_manager_add_script(contenu_.get(), script.get());
}

void VueWkg::charger(const std::string& adresse) {
  webkit_web_view_load_uri(vue_.get(), adresse.c_str());
}

void VueWkg::chargement_cb(WebKitWebView*, WebKitLoadEvent evenement, gpointer donnee) {
  if (evenement != WEBKIT_LOAD_COMMITTED) return;
  auto* soi = static_cast<VueWkg*>(donnee);
  // A new page: what the old one listened to and held dies with it. Its global was made,
  // during the commit and before the web process heard anything more from here, with the
  // key installed until now; the next page gets a new one.
  soi->application_.pont().oublierPage(soi->identite_.id);
  soi->identite_.cle = soi->cleInstallee_;
  soi->installerCle();
  const auto generation = ++soi->generation_;
  std::weak_ptr<VueWkg*> faible = soi->vivante_;
  auto* application = &soi->application_;
  soi->identite_.transport = [application, faible, generation](
                                 std::uint32_t canal, std::uint64_t index, std::string message) {
    application->surBouclePrincipale(
        [faible, generation, canal, index, message = std::move(message)] {
          if (auto vivante = faible.lock()) (*vivante)->livrer(generation, canal, index, message);
        });
  };
}

void VueWkg::livrer(std::uint64_t generation, std::uint32_t canal, std::uint64_t index,
                    const std::string& message) {
  if (generation != generation_) return;
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "canal", g_variant_new_uint32(canal));
  g_variant_dict_insert_value(&arguments, "index",
                              g_variant_new_double(static_cast<double>(index)));
  g_variant_dict_insert_value(&arguments, "message", g_variant_new_string(message.c_str()));
  // The message travels as an argument value, never as script text.
  static constexpr char CORPS[] =
      "const b = window.__TARVANE_BUREAU__; if (b) b.recevoir(canal, index, message);";
  webkit_web_view_call_async_javascript_function(vue_.get(), CORPS, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

gboolean VueWkg::politique_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer donnee) {
  auto* soi = static_cast<VueWkg*>(donnee);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && soi->application_.adresseAdmise(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // What the view cannot show it would download: it is not loaded at all.
      if (webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

GtkWidget* VueWkg::creation_cb(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

gboolean VueWkg::menu_cb(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  filtrerMenuContextuel(menu);
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu at all
}

gboolean VueWkg::autorisation_cb(WebKitWebView*, WebKitPermissionRequest* demande, gpointer) {
  webkit_permission_request_deny(demande);
  return TRUE;
}

void VueWkg::fermeture_cb(WebKitWebView*, gpointer donnee) {
  auto* soi = static_cast<VueWkg*>(donnee);
  if (auto* f = dynamic_cast<FenetreGtk*>(soi->application_.fenetre(soi->identite_.fenetre)))
    f->fermer();
}

}  // namespace cadriciel::gtk
