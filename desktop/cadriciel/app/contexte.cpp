/*
 * Derives the origin of the program's own pages and checks a context before an application is
 * built from it, reporting only the first fault met.
 */
#include "app/contexte.hpp"

#include <set>

namespace cadriciel {

std::string origineLocale(const std::optional<std::string>& adresseDeveloppement) {
  if (!adresseDeveloppement) return std::string(ORIGINE_PROGRAMME);
  const auto& adresse = *adresseDeveloppement;
  const auto schema = adresse.find("://");
  if (schema == std::string::npos) return adresse;
  return adresse.substr(0, adresse.find('/', schema + 3));
}

Resultat<void> verifierContexte(const Contexte& contexte) {
  if (contexte.fenetres.empty()) return erreur("the configuration has no window");
  std::set<std::string> etiquettes;
  for (const auto& f : contexte.fenetres) {
    if (f.etiquette.empty() || !etiquettes.insert(f.etiquette).second) {
      return erreur("window labels must be unique and not empty");
    }
  }
  if (!contexte.fichiers && !contexte.adresseDeveloppement) {
    return erreur("the context holds no embedded files");
  }
  if (contexte.identite.identifiant.empty()) return erreur("the configuration has no identifier");
  return {};
}

}  // namespace cadriciel
