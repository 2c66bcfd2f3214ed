// Web origins, compared exactly: scheme, host and port, never a prefix.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cadriciel::pont {

struct Origine {
  std::string schema;  // lower case
  std::string hote;    // lower case
  int port = -1;       // -1: none given (the scheme's default)

  bool operator==(const Origine&) const = default;
};

/// Parses "scheme://host[:port]" (a trailing "/" is tolerated, nothing else may follow).
/// Answers nothing for "null", an empty text, user info, a path or a malformed port.
std::optional<Origine> lireOrigine(std::string_view texte);

/// True when both texts are valid origins and equal (scheme and host case-insensitive,
/// default ports made explicit for http and https).
bool memeOrigine(std::string_view a, std::string_view b);

/// Whether a page may be loaded from `adresse`: an absolute address whose origin is exactly
/// `origineLocale` (no user info, nothing but a path, query or fragment after the host).
bool adresseAdmise(std::string_view adresse, std::string_view origineLocale);

/// The allow-list pattern under which the engine installs a user script in the pages of
/// `origineLocale`: "scheme://host/*". The engine's patterns carry no port (one written with a
/// port matches no page), so a development server's pages need the host alone; the pages a
/// view may load are held to the exact origin, port included, by `adresseAdmise`. An invalid
/// origin gives an empty pattern, which matches nothing.
std::string motifPages(std::string_view origineLocale);

}  // namespace cadriciel::pont
