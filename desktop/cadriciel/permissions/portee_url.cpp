#include "permissions/portee_url.hpp"

#include <algorithm>

#include "noyau/adresse.hpp"

namespace cadriciel::permissions {

bool portee_admet(std::span<const std::string> admises, std::string_view adresse) {
  if (!estCanonique(adresse)) return false;
  return std::any_of(admises.begin(), admises.end(), [adresse](const std::string& admise) {
    return admise == adresse && estCanonique(admise);
  });
}

}  // namespace cadriciel::permissions
