#include "ouvreur/lanceur.hpp"

#include <algorithm>
#include <cctype>

#include "noyau/adresse.hpp"

namespace cadriciel::ouvreur {

bool adresse_ouvrable(std::string_view texte) {
  if (texte.size() > 8192) return false;
  // The shared reader refuses what is not an absolute address in printable ASCII: paths,
  // program names, spaces and backslashes never reach the system.
  const auto adresse = lireAdresse(texte);
  if (!adresse) return false;
  std::string schema = adresse->schema;
  std::transform(schema.begin(), schema.end(), schema.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (schema == "http" || schema == "https") return adresse->hote && !adresse->hote->empty();
  return (schema == "mailto" || schema == "tel") && !adresse->hote && !adresse->chemin.empty();
}

}  // namespace cadriciel::ouvreur
