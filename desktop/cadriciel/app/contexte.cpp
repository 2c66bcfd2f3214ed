#include "app/contexte.hpp"

namespace cadriciel {

std::string origineLocale(const std::optional<std::string>& adresseDeveloppement) {
  if (!adresseDeveloppement) return std::string(ORIGINE_PROGRAMME);
  const auto& adresse = *adresseDeveloppement;
  const auto schema = adresse.find("://");
  if (schema == std::string::npos) return adresse;
  return adresse.substr(0, adresse.find('/', schema + 3));
}

}  // namespace cadriciel
