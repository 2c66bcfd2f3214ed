/*
 * Binary search finds the first path not below `chemin`; only equality counts. Entries out of byte
 * order could be missed.
 */
#include "fichiers/table.hpp"

#include <algorithm>

namespace cadriciel::fichiers {

const Entree* Table::trouver(std::string_view chemin) const {
  const auto it =
      std::lower_bound(entrees.begin(), entrees.end(), chemin,
                       [](const Entree& e, std::string_view c) { return e.chemin < c; });
  if (it == entrees.end() || it->chemin != chemin) return nullptr;
  return &*it;
}

}  // namespace cadriciel::fichiers
