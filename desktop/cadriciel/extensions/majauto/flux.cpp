/*
 * Turns the text of a release feed into an offer for one platform, or into nothing when the
 * running version is up to date. lire_flux checks each field's type before reading it and passes
 * the package address through est_https. The version it accepts has no spaces, which keeps the
 * fields of commentaire_attendu distinct.
 */
#include "majauto/flux.hpp"

#include <cctype>
#include <nlohmann/json.hpp>

#include "majauto/versions.hpp"

namespace cadriciel::majauto {
namespace {

// A version goes into the trusted comment, between spaces: printable, no space.
bool version_lisible(std::string_view version) {
  // The limit of 64 bytes also bounds what later goes into the expected comment.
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
  // Printable ASCII only: no space, no control character, no backslash (which some readers
  // of addresses take for a slash).
  for (const unsigned char c : adresse)
    if (c <= 0x20 || c >= 0x7f || c == '\\') return false;
  constexpr std::string_view schema = "https://";
  if (adresse.size() < schema.size()) return false;
  for (std::size_t i = 0; i < schema.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(adresse[i])) != schema[i]) return false;
  auto autorite = adresse.substr(schema.size());
  // The authority ends at the first "/", "?" or "#"; cutting there first keeps an "@" or ":" in
  // the path or query from being read as part of the host.
  autorite = autorite.substr(0, autorite.find_first_of("/?#"));
  if (const auto arobase = autorite.rfind('@'); arobase != std::string_view::npos)
    autorite.remove_prefix(arobase + 1);
  std::string_view hote = autorite;
  std::string_view port;
  // A bracketed host holds colons of its own, so the port is sought after the bracket:
  // "[::1]:8443" has fin 4, host "::1" and port "8443". Empty brackets give fin 1 and are refused.
  if (autorite.starts_with('[')) {
    const auto fin = autorite.find(']');
    if (fin == std::string_view::npos || fin == 1) return false;
    hote = autorite.substr(1, fin - 1);
    const auto reste = autorite.substr(fin + 1);
    if (!reste.empty() && !reste.starts_with(':')) return false;
    if (!reste.empty()) port = reste.substr(1);
    for (const char c : hote)
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  } else {
    // Cuts at the first colon, so "host:1:2" leaves the port "1:2", which the digit test below
    // refuses.
    if (const auto deux_points = autorite.find(':'); deux_points != std::string_view::npos) {
      hote = autorite.substr(0, deux_points);
      port = autorite.substr(deux_points + 1);
    }
    if (hote.empty()) return false;
    for (const char c : hote)
      if (!std::isalnum(static_cast<unsigned char>(c)) &&
          std::string_view("-._~%").find(c) == std::string_view::npos)
        return false;
  }
  // Five digits at most, so that std::stoi below cannot overflow or throw: the largest value it
  // can meet is 99999.
  if (port.size() > 5) return false;
  for (const char c : port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return port.empty() || std::stoi(std::string(port)) <= 65535;
}

Resultat<std::optional<Offre>> lire_flux(std::string_view json, std::string_view cible,
                                         std::string_view version_actuelle) {
  // With exceptions turned off, bad JSON comes back as a discarded value, tested on the next line.
  const auto flux = nlohmann::json::parse(json, nullptr, false);
  if (flux.is_discarded() || !flux.is_object()) return erreur("the release feed is not JSON");
  if (!flux.contains("version") || !flux["version"].is_string() ||
      !version_lisible(flux["version"].get<std::string>()))
    return erreur("the release feed has no valid version");
  const auto version = flux["version"].get<std::string>();
  // Answered before the platforms are looked at, so a feed without an entry for this target is no
  // error while the program is up to date. An equal or older version gives an empty offer, not a
  // failure.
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
  // The notes and the date are optional: when missing or not a string, they leave the offer's
  // defaults instead of failing it.
  if (flux.contains("notes") && flux["notes"].is_string()) offre.notes = flux["notes"];
  if (flux.contains("pub_date") && flux["pub_date"].is_string())
    offre.date = flux["pub_date"].get<std::string>();
  return std::optional<Offre>(std::move(offre));
}

}  // namespace cadriciel::majauto
