#include "ouvreur/lanceur.hpp"

#include <algorithm>
#include <cctype>

namespace cadriciel::ouvreur {

bool adresse_ouvrable(std::string_view adresse) {
  if (adresse.empty() || adresse.size() > 8192) return false;
  for (const unsigned char c : adresse)
    if (c <= 0x20 || c >= 0x7f || c == '\\') return false;
  const auto deux_points = adresse.find(':');
  if (deux_points == std::string_view::npos) return false;
  std::string schema(adresse.substr(0, deux_points));
  std::transform(schema.begin(), schema.end(), schema.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto reste = adresse.substr(deux_points + 1);
  if (schema == "http" || schema == "https")
    return reste.starts_with("//") && reste.size() > 2 && reste[2] != '/';
  return (schema == "mailto" || schema == "tel") && !reste.empty();
}

}  // namespace cadriciel::ouvreur
