#include "majauto/flux.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "glib/gobjet.hpp"
#include "majauto/versions.hpp"

namespace cadriciel::majauto {
namespace {

// A version goes into the trusted comment, between spaces: printable, no space.
bool version_lisible(std::string_view version) {
  if (version.empty() || version.size() > 64) return false;
  for (const unsigned char c : version)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

}  // namespace

std::string_view cible_plateforme() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
  return "linux-aarch64";
#elif defined(_WIN32) && defined(_M_X64) || defined(_WIN32) && defined(__x86_64__)
  return "windows-x86_64";
#else
#error "no release target for this platform"
#endif
}

std::string commentaire_attendu(std::string_view produit, std::string_view version,
                                std::string_view cible) {
  std::string commentaire(produit);
  commentaire += ' ';
  commentaire += version;
  commentaire += ' ';
  commentaire += cible;
  return commentaire;
}

bool est_https(std::string_view adresse) {
  const std::string texte(adresse);
  const glib::Possede<GUri, g_uri_unref> uri(
      g_uri_parse(texte.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!uri) return false;
  const char* hote = g_uri_get_host(uri.get());
  return g_strcmp0(g_uri_get_scheme(uri.get()), "https") == 0 && hote != nullptr && *hote != '\0';
}

Resultat<std::optional<Offre>> lire_flux(std::string_view json, std::string_view cible,
                                         std::string_view version_actuelle) {
  const auto flux = nlohmann::json::parse(json, nullptr, false);
  if (flux.is_discarded() || !flux.is_object()) return erreur("the release feed is not JSON");
  if (!flux.contains("version") || !flux["version"].is_string() ||
      !version_lisible(flux["version"].get<std::string>()))
    return erreur("the release feed has no valid version");
  const auto version = flux["version"].get<std::string>();
  if (comparer_versions(version, version_actuelle) <= 0) return std::optional<Offre>{};

  if (!flux.contains("platforms") || !flux["platforms"].is_object())
    return erreur("the release feed lists no platforms");
  const auto& plateformes = flux["platforms"];
  const std::string cle(cible);
  if (!plateformes.contains(cle)) return erreur("the release feed has no entry for " + cle);
  const auto& entree = plateformes[cle];
  if (!entree.is_object() || !entree.contains("url") || !entree["url"].is_string() ||
      !entree.contains("signature") || !entree["signature"].is_string())
    return erreur("the release feed's entry for " + cle + " is malformed");
  Offre offre;
  offre.version = version;
  offre.url = entree["url"].get<std::string>();
  offre.signature = entree["signature"].get<std::string>();
  if (!est_https(offre.url)) return erreur("the package address is not https: " + offre.url);
  if (flux.contains("notes") && flux["notes"].is_string()) offre.notes = flux["notes"];
  if (flux.contains("pub_date") && flux["pub_date"].is_string())
    offre.date = flux["pub_date"].get<std::string>();
  return std::optional<Offre>(std::move(offre));
}

}  // namespace cadriciel::majauto
