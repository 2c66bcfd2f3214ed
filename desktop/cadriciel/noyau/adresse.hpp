// Absolute addresses (scheme, user info, host, port, path, query, fragment), read strictly
// and without any platform library: what the URL scope and the file scheme need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cadriciel {

struct Adresse {
  std::string schema;                      // as written
  std::optional<std::string> utilisateur;  // the user info before "@", when written
  std::optional<std::string> hote;         // when the address has an authority ("//"); may be empty
  int port = -1;                           // -1: none written
  std::string chemin;                      // as written, escapes kept
  std::optional<std::string> requete;
  std::optional<std::string> fragment;

  bool operator==(const Adresse&) const = default;
};

/// Reads an absolute address. Answers nothing unless every part keeps to its own characters
/// (printable ASCII only: no space, no backslash), every "%" starts a two-digit hexadecimal
/// escape, a bracketed host is an IPv6 address and a port is 1 to 5 digits up to 65535
/// without a leading zero.
std::optional<Adresse> lireAdresse(std::string_view texte);

/// Whether `texte` is an address written in its one canonical form: readable by
/// `lireAdresse`, scheme and host in lower case, escapes in upper case and only for
/// characters that need one, and no "." or ".." path segment. Two canonical addresses are the
/// same address exactly when their texts are equal.
bool estCanonique(std::string_view texte);

}  // namespace cadriciel
