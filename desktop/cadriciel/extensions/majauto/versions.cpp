/*
 * Ranks two version texts by cutting each into digit strings and comparing them pairwise from the
 * left; the first pair that differs decides. The parts are views into the caller's text and are
 * never turned into integers, so a number of any length cannot overflow.
 */
#include "majauto/versions.hpp"

#include <vector>

namespace cadriciel::majauto {
namespace {

// The leading digits of each part, without leading zeros (so "" is 0).
std::vector<std::string_view> parties(std::string_view version) {
  if (version.starts_with('v')) version.remove_prefix(1);
  std::vector<std::string_view> resultat;
  std::size_t debut = 0;
  while (true) {
    const auto fin = version.find_first_of(".-", debut);
    auto partie = version.substr(debut, fin == std::string_view::npos ? fin : fin - debut);
    std::size_t chiffres = 0;
    while (chiffres < partie.size() && partie[chiffres] >= '0' && partie[chiffres] <= '9')
      ++chiffres;
    partie = partie.substr(0, chiffres);
    while (!partie.empty() && partie.front() == '0') partie.remove_prefix(1);
    resultat.push_back(partie);
    if (fin == std::string_view::npos) break;
    debut = fin + 1;
  }
  return resultat;
}

// Numeric comparison of two digit strings without leading zeros, of any length.
int comparer_nombres(std::string_view a, std::string_view b) {
  // Without leading zeros the longer string is the larger number: "10" beats "9", although '1'
  // sorts before '9'.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int comparer_versions(std::string_view a, std::string_view b) {
  const auto pa = parties(a);
  const auto pb = parties(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    // The shorter version is padded with empty parts, which equal a stripped "0": "1.2" and
    // "1.2.0" compare equal.
    const auto x = i < pa.size() ? pa[i] : std::string_view();
    const auto y = i < pb.size() ? pb[i] : std::string_view();
    if (const int c = comparer_nombres(x, y); c != 0) return c;
  }
  return 0;
}

}  // namespace cadriciel::majauto
