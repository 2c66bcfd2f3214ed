#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/resultat.hpp"
#include "permissions/table.hpp"

namespace cadriciel::permissions {

// One named permission of a manifest: the commands it allows or denies and the addresses
// of its URL scope.
struct Permission {
  std::vector<std::string> autorise;
  std::vector<std::string> refuse;
  std::vector<std::string> urls;
};

// A plugin's permission manifest. Every command gets "allow-<command>" and "deny-<command>"
// (underscores written as hyphens); the manifest may add permissions of its own and sets.
struct Manifeste {
  std::string identifiant;  // "core:window", "opener"...
  std::vector<std::string> commandes;
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> ensembles;

  // The plugin part of the command keys: the identifier without its "core:" prefix.
  std::string plugin() const;
};

// A grant: windows, origin and the permissions (by identifier) given to them.
struct Octroi {
  struct Element {
    std::string identifiant;        // "core:default", "opener:allow-open-url"...
    std::vector<std::string> urls;  // URL scope given with this permission
  };
  std::string identifiant;
  std::vector<std::string> fenetres;
  bool locale = true;
  std::vector<Element> permissions;
  std::vector<std::string> refuser;
};

Resultat<Manifeste> lire_manifeste(std::string_view json);
Resultat<Octroi> lire_octroi(std::string_view json);

// Resolves the grants against the manifests into the table of allowed commands.
Resultat<TableResolue> resoudre(const std::vector<Manifeste>& manifestes,
                                const std::vector<Octroi>& octrois);

// "allow-" + the command with its underscores as hyphens.
std::string nom_autorisation(std::string_view commande);

}  // namespace cadriciel::permissions
