// The benchmark's floors: a bare GTK window with a WebKitGTK web view, drivable by
// WebKitWebDriver, on a blank page (one dot, so that the page has a first contentful paint)
// or, given an address as its one argument, on that page (the web build from plain files).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "glib/gobjet.hpp"

namespace {

using cadriciel::glib::ObjetG;

constexpr char PAGE[] =
    "<!doctype html><html><head><title>nue</title></head><body><p>.</p></body></html>";

WebKitWebView* vue_cb(WebKitAutomationSession*, gpointer vue) { return WEBKIT_WEB_VIEW(vue); }

void automatisation_cb(WebKitWebContext*, WebKitAutomationSession* session, gpointer vue) {
  const cadriciel::glib::Possede<WebKitApplicationInfo, webkit_application_info_unref> infos(
      webkit_application_info_new());
  webkit_application_info_set_name(infos.get(), "fenetre-nue");
  webkit_automation_session_set_application_info(session, infos.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(vue_cb), vue);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 1;
  auto contexte = ObjetG<WebKitWebContext>::adopter(webkit_web_context_new());
  webkit_web_context_set_automation_allowed(contexte.get(), TRUE);
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(fenetre), "nue");
  gtk_window_set_default_size(GTK_WINDOW(fenetre), 1100, 760);
  GtkWidget* vue = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte.get(),
                                           "is-controlled-by-automation", TRUE, nullptr));
  g_signal_connect(contexte.get(), "automation-started", G_CALLBACK(automatisation_cb), vue);
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (argc > 1)
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vue), argv[1]);
  else
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(vue), PAGE, "about:blank");
  gtk_widget_show_all(fenetre);
  gtk_main();
  return 0;
}
