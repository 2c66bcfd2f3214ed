// Serving the embedded files: the path rules, content types and the security policy sent
// with HTML. Platform-free; the scheme handler of each backend calls `servirAdresse`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fichiers/table.hpp"
#include "noyau/resultat.hpp"

namespace cadriciel::fichiers {

/// Decodes %XX escapes. Answers nothing for a malformed escape ("%", "%4", "%zz").
std::optional<std::string> decoderPourcent(std::string_view texte);

/// The entry a request path is answered with: drop one trailing "/", decode, drop the
/// leading "/", empty means index.html; then the path, path + ".html",
/// path + "/index.html", and index.html itself. Every step is an exact table lookup.
/// nullptr: not even index.html exists. An error: the path is malformed.
Resultat<const Entree*> resoudre(const Table& table, std::string_view cheminRequete);

/// Content type from the path's extension.
std::string_view typeContenu(std::string_view chemin);

/// The policy with 'self' and one 'sha256-…' source per script in script-src (created
/// when missing). Directives keep their order; duplicates are not added twice.
std::string composerPolitique(std::string_view politique,
                              std::span<const std::string_view> hachagesScripts);

/// The served bytes of an entry (Brotli-decompressed).
Resultat<std::string> decompresser(const Entree& entree);

struct ReponseFichier {
  int statut = 200;
  std::string typeContenu;
  std::string corps;
  std::vector<std::pair<std::string, std::string>> entetes;
};

/// The full answer to a request for `cheminRequete` under the program's scheme.
ReponseFichier servir(const Table& table, std::string_view politique,
                      std::string_view cheminRequete);

/// The answer to the web view's request for the address `adresse`: 400 unless it is
/// `origine` ("scheme://host", no user info, no port) followed by a path, whose query and
/// fragment are ignored; 404 without a table; else `servir` for the path. A backend's
/// scheme handler only passes the address in and the answer out.
ReponseFichier servirAdresse(const Table* table, std::string_view politique,
                             std::string_view origine, std::string_view adresse);

}  // namespace cadriciel::fichiers
