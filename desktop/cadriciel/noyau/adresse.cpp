/*
 * Splits an absolute address into its parts and refuses the whole text as soon as one part is
 * malformed. lireAdresse cuts at the first ":", then takes the fragment and the query off the end,
 * then the authority off the front, and what remains is the path. Each piece is checked as it is
 * cut but stored as written, with nothing decoded. estCanonique starts from that successful
 * reading, so its own helpers count on well-formed escapes.
 */
#include "noyau/adresse.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace cadriciel {
namespace {

// Plain ASCII ranges, so the answers do not change with the locale.
bool lettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool chiffre(char c) { return c >= '0' && c <= '9'; }
bool hexa(char c) { return chiffre(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// These never need an escape: echappementsCanoniques refuses "%" forms that stand for one of them.
bool nonReserve(char c) {
  return lettre(c) || chiffre(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool delimiteur(char c) {
  return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// The characters each part may hold besides unreserved ones, delimiters and escapes.
constexpr std::string_view UTILISATEUR = ":";
constexpr std::string_view HOTE = "";
constexpr std::string_view CHEMIN = ":@/";
constexpr std::string_view REQUETE = ":@/?";

// Checks one part against the common characters plus `enPlus`. An empty part passes, so callers
// that need content must test for it themselves.
bool tientDans(std::string_view partie, std::string_view enPlus) {
  for (std::size_t i = 0; i < partie.size(); ++i) {
    const char c = partie[i];
    if (c == '%') {
      // Both digits must lie inside this part: "%4" at the end is refused here, before partie[i +
      // 2] is read.
      if (i + 2 >= partie.size()) return false;
      if (!hexa(partie[i + 1]) || !hexa(partie[i + 2])) return false;
      i += 2;
    } else if (!nonReserve(c) && !delimiteur(c) && enPlus.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool schemaValide(std::string_view schema) {
  return !schema.empty() && lettre(schema.front()) &&
         std::all_of(schema.begin(), schema.end(), [](char c) {
           return lettre(c) || chiffre(c) || c == '+' || c == '-' || c == '.';
         });
}

// Dotted IPv4: four decimal numbers up to 255, without leading zeros.
bool ipv4(std::string_view texte) {
  for (int partie = 0; partie < 4; ++partie) {
    if (partie > 0) {
      if (texte.empty() || texte.front() != '.') return false;
      texte.remove_prefix(1);
    }
    std::size_t n = 0;
    int valeur = 0;
    // Stops after three digits, which bounds `valeur` at 999. A fourth digit stays in the text and
    // fails the next dot test, or the final empty test.
    while (n < texte.size() && n < 3 && chiffre(texte[n]))
      valeur = valeur * 10 + (texte[n++] - '0');
    // The prefix is not removed yet, so front() is still this number's first digit: "0" passes,
    // "01" and "256" do not.
    if (n == 0 || valeur > 255 || (n > 1 && texte.front() == '0')) return false;
    texte.remove_prefix(n);
  }
  return texte.empty();
}

// Groups of 1 to 4 hexadecimal digits separated by ":", the last one possibly an IPv4
// address (worth two groups); answers the number of groups, or -1.
int groupes(std::string_view texte, bool ipv4Permise) {
  // No text is zero groups, not an error: it is what stands on either side of "::" in "::1" or
  // "fe80::".
  if (texte.empty()) return 0;
  int nombre = 0;
  while (true) {
    const auto fin = texte.find(':');
    const auto groupe = texte.substr(0, fin);
    if (fin == std::string_view::npos && ipv4Permise && groupe.find('.') != std::string_view::npos)
      return ipv4(groupe) ? nombre + 2 : -1;
    if (groupe.empty() || groupe.size() > 4 || !std::all_of(groupe.begin(), groupe.end(), hexa))
      return -1;
    ++nombre;
    if (fin == std::string_view::npos) return nombre;
    texte.remove_prefix(fin + 1);
  }
}

bool ipv6(std::string_view texte) {
  const auto abrege = texte.find("::");
  if (abrege == std::string_view::npos) return groupes(texte, true) == 8;
  // Searching from one character further also catches ":::", where two "::" overlap.
  if (texte.find("::", abrege + 1) != std::string_view::npos) return false;
  const int avant = groupes(texte.substr(0, abrege), false);
  const int apres = groupes(texte.substr(abrege + 2), true);
  return avant >= 0 && apres >= 0 && avant + apres <= 7;
}

// The port: 1 to 5 digits, no leading zero, at most 65535; -1 when malformed.
int lirePort(std::string_view texte) {
  // The limit of five digits also keeps the sum below within an int, 99999 at worst.
  if (texte.empty() || texte.size() > 5 || !std::all_of(texte.begin(), texte.end(), chiffre) ||
      (texte.size() > 1 && texte.front() == '0'))
    return -1;
  int port = 0;
  for (const char c : texte) port = port * 10 + (c - '0');
  return port <= 65535 ? port : -1;
}

// "[user@]host[:port]" into the address; false when malformed.
bool lireAutorite(std::string_view autorite, Adresse& adresse) {
  // The last "@" ends the user info. In "a@b@host" the user info would be "a@b", which tientDans
  // then refuses.
  const auto arobase = autorite.rfind('@');
  if (arobase != std::string_view::npos) {
    const auto utilisateur = autorite.substr(0, arobase);
    if (!tientDans(utilisateur, UTILISATEUR)) return false;
    adresse.utilisateur = std::string(utilisateur);
    autorite.remove_prefix(arobase + 1);
  }
  std::string_view hote = autorite;
  std::string_view port;
  bool avecPort = false;
  if (!autorite.empty() && autorite.front() == '[') {
    const auto fermant = autorite.find(']');
    if (fermant == std::string_view::npos || !ipv6(autorite.substr(1, fermant - 1))) return false;
    // The brackets stay in the stored host, so "[::1]:80" gives the host "[::1]" and the port 80.
    hote = autorite.substr(0, fermant + 1);
    const auto reste = autorite.substr(fermant + 1);
    if (!reste.empty()) {
      if (reste.front() != ':') return false;
      port = reste.substr(1);
      avecPort = true;
    }
  } else {
    // The first ":" ends the host. A second one falls into the port text, where lirePort refuses
    // it, as it does the empty port of "host:".
    const auto deuxPoints = autorite.find(':');
    if (deuxPoints != std::string_view::npos) {
      hote = autorite.substr(0, deuxPoints);
      port = autorite.substr(deuxPoints + 1);
      avecPort = true;
    }
    if (!tientDans(hote, HOTE)) return false;
  }
  if (avecPort && (adresse.port = lirePort(port)) < 0) return false;
  adresse.hote = std::string(hote);
  return true;
}

// Each escape in upper case and only for a character that needs one.
bool echappementsCanoniques(std::string_view partie) {
  // Reads two characters past each "%" without a bounds check, so the part must have passed
  // tientDans first.
  for (std::size_t i = partie.find('%'); i != std::string_view::npos; i = partie.find('%', i + 3)) {
    const char fort = partie[i + 1], faible = partie[i + 2];
    if ((fort >= 'a' && fort <= 'f') || (faible >= 'a' && faible <= 'f')) return false;
    const auto valeur = [](char c) { return chiffre(c) ? c - '0' : c - 'A' + 10; };
    // "%7E" is 7 * 16 + 14 = 126, "~", which needs no escape and is refused; "%2F" is 47, "/", and
    // stays.
    if (nonReserve(static_cast<char>(valeur(fort) * 16 + valeur(faible)))) return false;
  }
  return true;
}

// Steps over escapes, whose hexadecimal digits are rightly in upper case.
bool sansMajuscules(std::string_view partie) {
  for (std::size_t i = 0; i < partie.size(); ++i) {
    if (partie[i] == '%')
      i += 2;
    else if (partie[i] >= 'A' && partie[i] <= 'Z')
      return false;
  }
  return true;
}

bool sansSegmentPoint(std::string_view chemin) {
  std::size_t debut = 0;
  while (true) {
    const auto fin = chemin.find('/', debut);
    // On the last segment `fin` is npos and the length is huge; substr cuts it at the end of the
    // text. Escaped dots such as "%2E" are left to echappementsCanoniques.
    const auto segment = chemin.substr(debut, fin - debut);
    if (segment == "." || segment == "..") return false;
    if (fin == std::string_view::npos) return true;
    debut = fin + 1;
  }
}

}  // namespace

std::optional<Adresse> lireAdresse(std::string_view texte) {
  if (std::any_of(texte.begin(), texte.end(),
                  [](unsigned char c) { return c <= 0x20 || c >= 0x7f || c == '\\'; }))
    return std::nullopt;
  Adresse adresse;
  const auto deuxPoints = texte.find(':');
  if (deuxPoints == std::string_view::npos) return std::nullopt;
  const auto schema = texte.substr(0, deuxPoints);
  if (!schemaValide(schema)) return std::nullopt;
  adresse.schema = std::string(schema);
  auto reste = texte.substr(deuxPoints + 1);

  // The fragment goes first because it may itself hold a "?": in "x:/a#b?c" there is no query. A
  // second "#" is refused by tientDans.
  if (const auto diese = reste.find('#'); diese != std::string_view::npos) {
    const auto fragment = reste.substr(diese + 1);
    if (!tientDans(fragment, REQUETE)) return std::nullopt;
    adresse.fragment = std::string(fragment);
    reste = reste.substr(0, diese);
  }
  if (const auto question = reste.find('?'); question != std::string_view::npos) {
    const auto requete = reste.substr(question + 1);
    if (!tientDans(requete, REQUETE)) return std::nullopt;
    adresse.requete = std::string(requete);
    reste = reste.substr(0, question);
  }
  if (reste.starts_with("//")) {
    reste.remove_prefix(2);
    const auto barre = reste.find('/');
    if (!lireAutorite(reste.substr(0, barre), adresse)) return std::nullopt;
    reste = barre == std::string_view::npos ? std::string_view() : reste.substr(barre);
  }
  if (!tientDans(reste, CHEMIN)) return std::nullopt;
  adresse.chemin = std::string(reste);
  return adresse;
}

bool estCanonique(std::string_view texte) {
  const auto adresse = lireAdresse(texte);
  if (!adresse) return false;
  const auto& a = *adresse;
  const auto echappements = [](const std::optional<std::string>& partie) {
    return !partie || echappementsCanoniques(*partie);
  };
  // A host is compared as a name: escaped, it would have a second spelling.
  const bool hoteNu =
      !a.hote || (sansMajuscules(*a.hote) && a.hote->find('%') == std::string::npos);
  // The port needs no test here, since lirePort already refuses leading zeros.
  return sansMajuscules(a.schema) && hoteNu && echappements(a.utilisateur) &&
         echappementsCanoniques(a.chemin) && echappements(a.requete) && echappements(a.fragment) &&
         sansSegmentPoint(a.chemin);
}

}  // namespace cadriciel
