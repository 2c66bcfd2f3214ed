#pragma once

#include <string>
#include <vector>

namespace cadriciel::permissions {

// One allowed bridge command, as the build resolved it from the grants.
struct Entree {
  std::string cle;                    // "plugin:<plugin>|<command>"
  std::vector<std::string> fenetres;  // window labels the command is granted to
  bool locale = true;                 // granted to the program's own pages only
  std::vector<std::string> urls;      // URL scope (addresses admitted), empty when none
};

struct TableResolue {
  std::vector<Entree> autorisees;     // sorted by key, one entry per key
  std::vector<std::string> refusees;  // keys a grant denies: a deny beats any allow
};

// The table compiled into the program from its manifests and grants.
const TableResolue& table_compilee();

}  // namespace cadriciel::permissions
