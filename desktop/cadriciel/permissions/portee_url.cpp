#include "permissions/portee_url.hpp"

#include <optional>

#include "glib/gobjet.hpp"

namespace cadriciel::permissions {
namespace {

using Uri = glib::Possede<GUri, g_uri_unref>;

// Printable ASCII only, no backslash: anything else is never part of an admitted address.
bool caracteres_admis(std::string_view adresse) {
  for (const unsigned char c : adresse)
    if (c <= 0x20 || c >= 0x7f || c == '\\') return false;
  return !adresse.empty();
}

std::optional<Uri> analyser(std::string_view adresse) {
  if (!caracteres_admis(adresse)) return std::nullopt;
  const std::string texte(adresse);
  Uri uri(g_uri_parse(texte.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!uri) return std::nullopt;
  // The canonical text must be the address itself: GLib lower-cases the scheme and removes
  // dot segments, which would let a variant through.
  const glib::TexteG canonique(g_uri_to_string(uri.get()));
  if (!canonique || texte != canonique.get()) return std::nullopt;
  return uri;
}

bool egal(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::string_view(a) == std::string_view(b);
}

}  // namespace

bool portee_admet(std::span<const std::string> admises, std::string_view adresse) {
  const auto demandee = analyser(adresse);
  if (!demandee) return false;
  GUri* d = demandee->get();
  for (const auto& admise : admises) {
    const auto reference = analyser(admise);
    if (!reference) continue;
    GUri* r = reference->get();
    if (egal(g_uri_get_scheme(d), g_uri_get_scheme(r)) &&
        egal(g_uri_get_userinfo(d), g_uri_get_userinfo(r)) &&
        egal(g_uri_get_host(d), g_uri_get_host(r)) && g_uri_get_port(d) == g_uri_get_port(r) &&
        egal(g_uri_get_path(d), g_uri_get_path(r)) &&
        egal(g_uri_get_query(d), g_uri_get_query(r)) &&
        egal(g_uri_get_fragment(d), g_uri_get_fragment(r)))
      return true;
  }
  return false;
}

}  // namespace cadriciel::permissions
