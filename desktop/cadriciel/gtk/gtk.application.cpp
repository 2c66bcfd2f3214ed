// The application on GTK 3 and WebKitGTK: the loop, the windows, the schemes and the bridge.
#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <mutex>
#include <string_view>

#include "app/demarrage.hpp"
#include "gtk/gtk.instance.hpp"
#include "gtk/gtk.prive.hpp"
#include "pont/transport.hpp"

namespace cadriciel {

Resultat<std::unique_ptr<ApplicationConstruite>> Constructeur::construire(Contexte contexte) && {
  auto application =
      std::make_unique<gtk::ApplicationGtk>(std::move(contexte), std::move(greffons_),
                                            std::move(installation_), std::move(nouveauLancement_));
  if (auto pret = application->preparer(); !pret) return pret.erreur();
  return std::unique_ptr<ApplicationConstruite>(std::move(application));
}

}  // namespace cadriciel

namespace cadriciel::gtk {
namespace {

void repondre(WebKitURISchemeRequest* requete, int statut, const std::string& type,
              const std::string& corps,
              const std::vector<std::pair<std::string, std::string>>& entetes) {
  const Possede<GBytes, g_bytes_unref> octets(g_bytes_new(corps.data(), corps.size()));
  auto flux = ObjetG<GInputStream>::adopter(g_memory_input_stream_new_from_bytes(octets.get()));
  auto reponse = ObjetG<WebKitURISchemeResponse>::adopter(
      webkit_uri_scheme_response_new(flux.get(), static_cast<gint64>(corps.size())));
  webkit_uri_scheme_response_set_status(reponse.get(), static_cast<guint>(statut), nullptr);
  webkit_uri_scheme_response_set_content_type(reponse.get(), type.c_str());
  SoupMessageHeaders* champs = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(champs, "Content-Type", type.c_str());
  for (const auto& [nom, valeur] : entetes)
    soup_message_headers_append(champs, nom.c_str(), valeur.c_str());
  webkit_uri_scheme_response_set_http_headers(reponse.get(), champs);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(requete, reponse.get());
}

/// Creates `chemin` (and its parents) readable by the user only.
Resultat<void> dossierPrive(const std::string& chemin) {
  if (g_mkdir_with_parents(chemin.c_str(), 0700) != 0) {
    return erreur("cannot create " + chemin + ": " + g_strerror(errno));
  }
  if (g_chmod(chemin.c_str(), 0700) != 0)
    return erreur("cannot protect " + chemin + ": " + g_strerror(errno));
  return {};
}

std::string executableCourant() {
  TexteG lien(g_file_read_link("/proc/self/exe", nullptr));
  return lien ? lien.get() : std::string();
}

using Tache = std::function<void()>;

gboolean lancer_cb(gpointer donnee) {
  (*static_cast<Tache*>(donnee))();
  return G_SOURCE_REMOVE;
}

void liberer_cb(gpointer donnee) {
  const std::unique_ptr<Tache> tache(static_cast<Tache*>(donnee));
}

/// The line WebKit writes once when GDK has no GL: the program turned it off itself (see
/// ApplicationGtk::preparer), so it says nothing worth telling.
constexpr std::string_view SANS_GL =
    "Disabled hardware acceleration because GTK failed to initialize GL";

GLogWriterOutput journal_cb(GLogLevelFlags niveau, const GLogField* champs, gsize nombre,
                            gpointer donnee) {
  for (gsize i = 0; i < nombre; ++i) {
    if (std::string_view(champs[i].key) != "MESSAGE" || champs[i].length >= 0) continue;
    if (std::string_view(static_cast<const char*>(champs[i].value)).starts_with(SANS_GL))
      return G_LOG_WRITER_HANDLED;
  }
  return g_log_writer_default(niveau, champs, nombre, donnee);
}

}  // namespace

ApplicationGtk::ApplicationGtk(Contexte contexte, std::vector<std::unique_ptr<Greffon>> greffons,
                               Installation installation, NouveauLancement nouveauLancement)
    : SocleFenetres(std::move(contexte), std::move(greffons), std::move(installation),
                    std::move(nouveauLancement)) {}

ApplicationGtk::~ApplicationGtk() {
  retablirEnvironnement();
  barre_.reset();
  for (auto& f : fenetres_) f->fermer();
  fenetres_.clear();
}

Resultat<void> ApplicationGtk::preparer() {
  if (auto r = verifier(); !r) return r;
  const auto& identifiant = contexte_.identite.identifiant;
  // The windows' class is the identifier, the name of the desktop entry they belong to.
  g_set_prgname(identifiant.c_str());
  // Read before GDK opens the display, which takes the startup id out of the environment.
  const auto variable = [](const char* nom) {
    const char* valeur = g_getenv(nom);
    return std::string(valeur && g_utf8_validate(valeur, -1, nullptr) ? valeur : "");
  };
  const JetonsDemarrage demarrage{variable("DESKTOP_STARTUP_ID"), variable("XDG_ACTIVATION_TOKEN")};
  // GL is loaded for nothing at start, since this program draws nothing with it (its web
  // views paint on the CPU):
  // - on X11, GDK loads the GL driver as it opens the display, to find the visuals GL could
  //   draw on, tens of milliseconds before the window can be made; the web process opens the
  //   display with GDK too and would pay the same again before it loads the page;
  // - the web context tries GL for the DMA-BUF renderer, which only serves composited pages,
  //   before the web view can be made.
  // Each variable the user has not set stays in the environment until the start-up windows'
  // web views have started their processes (retablirEnvironnement), so nothing else started
  // from here inherits it.
  if (g_getenv("GDK_GL") == nullptr) {
    static std::once_flag journal;
    std::call_once(journal, [] { g_log_set_writer_func(journal_cb, nullptr, nullptr); });
  }
  for (const auto& [nom, valeur] :
       {std::pair{"GDK_GL", "disable"}, std::pair{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}) {
    if (g_getenv(nom) != nullptr) continue;
    g_setenv(nom, valeur, TRUE);
    variablesDemarrage_.push_back(nom);
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* ecran = g_getenv("DISPLAY");
    return erreur(std::string("cannot open display ") + (ecran ? ecran : ""));
  }
  gdk_set_program_class(identifiant.c_str());
  noterExecutable(executableCourant());

  auto instance = InstanceGtk::enregistrer(identifiant, demarrage, [this] { relance(); });
  if (!instance) return instance.erreur();
  instance_ = std::move(instance).valeur();
  if (instance_->seconde()) return {};  // the first program shows itself; executer() ends

  // The web view's data (local storage) under the user's data folder, user-only, locked for
  // this process: a program that is ending (a relaunch) has a few seconds to let it go.
  const std::string donnees = std::string(g_get_user_data_dir()) + G_DIR_SEPARATOR_S + identifiant;
  const std::string cache = std::string(g_get_user_cache_dir()) + G_DIR_SEPARATOR_S + identifiant;
  if (auto r = dossierPrive(donnees); !r) return r;
  if (auto r = dossierPrive(cache); !r) return r;
  if (auto r = instance_->verrouiller(donnees, std::chrono::seconds(10)); !r) return r;

  auto gestionnaire = ObjetG<WebKitWebsiteDataManager>::adopter(webkit_website_data_manager_new(
      "base-data-directory", donnees.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  web_ = ObjetG<WebKitWebContext>::adopter(
      webkit_web_context_new_with_website_data_manager(gestionnaire.get()));
  // The document browser's model, not the document viewer's: that one turns off the web
  // process's memory cache, so a file the page asks for twice (a font or module it preloads,
  // then uses) is served twice and the preload is wasted. This one also keeps, under the cache
  // folder, the http responses a browser would keep.
  webkit_web_context_set_cache_model(web_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  webkit_web_context_register_uri_scheme(web_.get(), SCHEMA, schema_cb, this, nullptr);
  webkit_web_context_register_uri_scheme(web_.get(), SCHEMA_PONT, pont_cb, this, nullptr);
  auto* securite = webkit_web_context_get_security_manager(web_.get());
  webkit_security_manager_register_uri_scheme_as_secure(securite, SCHEMA);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, SCHEMA_PONT);
  g_signal_connect(web_.get(), "download-started", G_CALLBACK(telechargement_cb), nullptr);
  if constexpr (AUTOMATISATION) {
    webkit_web_context_set_automation_allowed(web_.get(), TRUE);
    g_signal_connect(web_.get(), "automation-started", G_CALLBACK(automatisation_cb), this);
  }

  return enregistrerGreffons();
}

int ApplicationGtk::executer(std::function<void(EvenementExecution)> rappel) {
  if (instance_->seconde()) return 0;
  return executerBoucle(std::move(rappel), [this] {
    // After the start-up windows, the plugins and the setup hook, when no window took it
    // out of the environment.
    surBouclePrincipale([this] { retablirEnvironnement(); });
    boucle_principale_.reset(g_main_loop_new(nullptr, FALSE));
    g_main_loop_run(boucle_principale_.get());
  });
}

Resultat<void> ApplicationGtk::ouvrirFenetre(const ConfigFenetre& config, std::uint32_t idVue) {
  fenetres_.push_back(std::make_unique<FenetreGtk>(*this, config, idVue));
  retablirEnvironnement();  // the view's load has started its web process
  return {};
}

void ApplicationGtk::retablirEnvironnement() {
  for (const char* nom : variablesDemarrage_) g_unsetenv(nom);
  variablesDemarrage_.clear();
}

void ApplicationGtk::quitter(int code) {
  code_ = code;
  // A program started from now on is the session's one (it waits for the data folder).
  if (instance_) instance_->liberer();
  notifier(EvenementExecution::sortieDemandee);
  if (boucle_principale_) g_main_loop_quit(boucle_principale_.get());
}

void ApplicationGtk::surBouclePrincipale(std::function<void()> tache) {
  // Released by liberer_cb once the source has run.
  auto copie = std::make_unique<Tache>(std::move(tache));
  g_idle_add_full(G_PRIORITY_DEFAULT, lancer_cb, copie.release(), liberer_cb);
}

Resultat<void> ApplicationGtk::ceder(const std::function<Resultat<void>()>& demarrer) {
  instance_->liberer();
  auto r = demarrer();
  if (!r) instance_->reprendre();
  return r;
}

Resultat<void> ApplicationGtk::creerIconeBarre(DescriptionBarre description) {
  if (barre_) return erreur("the tray icon exists already");
  auto barre = BarreAyi::creer(*this, std::move(description));
  if (!barre) return barre.erreur();
  barre_ = std::move(barre).valeur();
  return {};
}

GtkApplication* ApplicationGtk::applicationGtk() const { return instance_->application(); }

VueWkg* ApplicationGtk::vueParWidget(WebKitWebView* vue) {
  for (auto& f : fenetres_) {
    if (!f->detruite() && f->vue().vue() == vue) return &f->vue();
  }
  return nullptr;
}

void ApplicationGtk::fenetreDetruite(FenetreGtk*) {
  if (etiquettes().empty()) quitter(0);
}

void ApplicationGtk::schema_cb(WebKitURISchemeRequest* requete, gpointer donnee) {
  static_cast<ApplicationGtk*>(donnee)->servirSchema(requete);
}

void ApplicationGtk::pont_cb(WebKitURISchemeRequest* requete, gpointer donnee) {
  static_cast<ApplicationGtk*>(donnee)->servirPont(requete);
}

void ApplicationGtk::servirSchema(WebKitURISchemeRequest* requete) {
  const char* uri = webkit_uri_scheme_request_get_uri(requete);
  const auto reponse = servirFichier(uri ? uri : "");
  repondre(requete, reponse.statut, reponse.typeContenu, reponse.corps, reponse.entetes);
}

void ApplicationGtk::servirPont(WebKitURISchemeRequest* requete) {
  VueWkg* vue = vueParWidget(webkit_uri_scheme_request_get_web_view(requete));
  SoupMessageHeaders* champs = webkit_uri_scheme_request_get_http_headers(requete);
  const char* origine = champs ? soup_message_headers_get_one(champs, "Origin") : nullptr;
  const char* methode = webkit_uri_scheme_request_get_http_method(requete);
  pont::RequeteTransport lue{methode ? methode : "", origine ? origine : "", ""};
  if (auto flux = ObjetG<GInputStream>::adopter(webkit_uri_scheme_request_get_http_body(requete))) {
    lue.corps = pont::lireCorps([&flux](char* tampon, std::size_t taille) {
      return static_cast<std::ptrdiff_t>(
          g_input_stream_read(flux.get(), tampon, taille, nullptr, nullptr));
    });
  }
  auto garde = ObjetG<WebKitURISchemeRequest>::partager(requete);
  pont::servir(pont_, *this, vue ? &vue->identite() : nullptr, std::move(lue), originePages(),
               [this, garde](pont::ReponseTransport reponse) {
                 auto finir = [garde, reponse = std::move(reponse)] {
                   repondre(garde.get(), reponse.statut, reponse.typeContenu, reponse.corps,
                            reponse.entetes);
                 };
                 if (g_main_context_is_owner(g_main_context_default())) {
                   finir();
                 } else {
                   surBouclePrincipale(std::move(finir));
                 }
               });
}

void ApplicationGtk::telechargement_cb(WebKitWebContext*, WebKitDownload* telechargement,
                                       gpointer) {
  // The program downloads nothing through its web view, whatever starts it.
  webkit_download_cancel(telechargement);
}

void ApplicationGtk::automatisation_cb(WebKitWebContext*, WebKitAutomationSession* session,
                                       gpointer donnee) {
  auto* application = static_cast<ApplicationGtk*>(donnee);
  const Possede<WebKitApplicationInfo, webkit_application_info_unref> infos(
      webkit_application_info_new());
  webkit_application_info_set_name(infos.get(), application->contexte_.identite.produit.c_str());
  const auto& v = application->contexte_.paquet.version;
  webkit_application_info_set_version(infos.get(), static_cast<guint64>(v.majeur),
                                      static_cast<guint64>(v.mineur),
                                      static_cast<guint64>(v.correctif));
  webkit_automation_session_set_application_info(session, infos.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(vueAutomatisation_cb), application);
}

WebKitWebView* ApplicationGtk::vueAutomatisation_cb(WebKitAutomationSession*, gpointer donnee) {
  auto* application = static_cast<ApplicationGtk*>(donnee);
  for (auto& f : application->fenetres_) {
    if (!f->detruite()) return f->vue().vue();
  }
  return nullptr;
}

}  // namespace cadriciel::gtk
