// Temporary folders a crashed run of the program left behind.
#pragma once

#include <string>
#include <string_view>

namespace cadriciel {

/// The name of a temporary folder of this process: `prefixe` + "-" + its process id + "-",
/// to which the maker adds six random characters ("tarvane-barre-4242-a1B2c3").
std::string modeleDossierTemporaire(std::string_view prefixe);

/// Removes, in `dossier`, the folders named after `prefixe` (as modeleDossierTemporaire
/// makes them) that belong to this user and to a process that no longer runs, with the plain
/// files in them. Never follows a symbolic link; leaves alone anything else (other names,
/// other owners, running processes, folders holding sub-folders). Failures are ignored:
/// what cannot be removed now is tried again at the next start.
void retirerDossiersOrphelins(const std::string& dossier, std::string_view prefixe);

}  // namespace cadriciel
