/*
 * Reduces a web origin to a lower-case scheme, a lower-case host and a port number, so that
 * different spellings of one origin compare equal field by field. The public functions all rely on
 * lireOrigine, which rejects a malformed text rather than repairing it; such a text equals
 * nothing, not even itself. adresseAdmise cuts a full address down to its origin, then leaves the
 * decision to that same comparison.
 */
#include "pont/origine.hpp"

#include <algorithm>
#include <cctype>

namespace cadriciel::pont {
namespace {

std::string minuscules(std::string_view texte) {
  std::string resultat(texte);
  std::transform(resultat.begin(), resultat.end(), resultat.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return resultat;
}

bool schemaValide(std::string_view schema) {
  if (schema.empty() || !std::isalpha(static_cast<unsigned char>(schema[0]))) return false;
  return std::all_of(schema.begin(), schema.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

bool hoteValide(std::string_view hote) {
  if (hote.empty()) return false;
  return std::all_of(hote.begin(), hote.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '[' || c == ']' || c == ':';
  });
}

}  // namespace

std::optional<Origine> lireOrigine(std::string_view texte) {
  const auto separateur = texte.find("://");
  if (separateur == std::string_view::npos) return std::nullopt;
  Origine origine;
  const auto schema = texte.substr(0, separateur);
  if (!schemaValide(schema)) return std::nullopt;
  origine.schema = minuscules(schema);

  auto reste = texte.substr(separateur + 3);
  if (!reste.empty() && reste.back() == '/') reste.remove_suffix(1);
  if (reste.find_first_of("/?#@\\") != std::string_view::npos) return std::nullopt;

  // A port follows the last ':' outside an IPv6 literal.
  const auto crochet = reste.rfind(']');
  // In "[::1]:8080" the last ':' comes after the ']', so 8080 is the port; in "[::1]" it comes
  // before, so there is none.
  const auto deuxPoints = reste.rfind(':');
  std::string_view hote = reste;
  if (deuxPoints != std::string_view::npos &&
      (crochet == std::string_view::npos || deuxPoints > crochet)) {
    hote = reste.substr(0, deuxPoints);
    const auto port = reste.substr(deuxPoints + 1);
    // Five digits at most keep std::stoi within int; values such as 99999 still need the range
    // check below.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
      return std::nullopt;
    }
    origine.port = std::stoi(std::string(port));
    if (origine.port > 65535) return std::nullopt;
  }
  if (!hoteValide(hote)) return std::nullopt;
  if (hote.front() != '[' && hote.find(':') != std::string_view::npos) return std::nullopt;
  origine.hote = minuscules(hote);

  if (origine.schema == "http" && origine.port == 80) origine.port = -1;
  if (origine.schema == "https" && origine.port == 443) origine.port = -1;
  return origine;
}

bool memeOrigine(std::string_view a, std::string_view b) {
  const auto oa = lireOrigine(a);
  const auto ob = lireOrigine(b);
  return oa && ob && *oa == *ob;
}

std::string motifPages(std::string_view origineLocale) {
  const auto origine = lireOrigine(origineLocale);
  return origine ? origine->schema + "://" + origine->hote + "/*" : std::string();
}

bool adresseAdmise(std::string_view adresse, std::string_view origineLocale) {
  const auto separateur = adresse.find("://");
  if (separateur == std::string_view::npos) return false;
  // The search starts after "://" so that its slashes do not end the origin; without a path, `fin`
  // is npos and substr keeps everything.
  const auto fin = adresse.find_first_of("/?#", separateur + 3);
  return memeOrigine(adresse.substr(0, fin), origineLocale);
}

}  // namespace cadriciel::pont
