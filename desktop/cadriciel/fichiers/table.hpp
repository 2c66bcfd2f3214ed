// The table of embedded web files, generated at build time from the built web folder.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace cadriciel::fichiers {

/// One embedded file: its path from the root of the built folder ("/index.html"), its
/// Brotli-compressed bytes and the size of the served (decompressed) bytes.
struct Entree {
  std::string_view chemin;
  std::span<const unsigned char> compresse;
  std::size_t tailleServie;
};

/// Entries sorted by path (exact-match lookup, no file-system path is ever built), with the
/// Base64 SHA-256 digest of every script file for the content security policy.
struct Table {
  std::span<const Entree> entrees;
  std::span<const std::string_view> hachagesScripts;

  /// The entry whose path is exactly `chemin`, or nullptr.
  const Entree* trouver(std::string_view chemin) const;
};

}  // namespace cadriciel::fichiers
