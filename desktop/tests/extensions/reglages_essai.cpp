// Self-update settings of the test program only: the tests start a local https feed with a
// certificate authority and a key pair of their own, and give them through the environment.
// Linked in place of the compiled-in settings; the release program never reads these.
#include <cstdlib>

#include "raccords/reglages.hpp"

namespace tarvane::raccords {
namespace {

std::string variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  return valeur ? valeur : "";
}

}  // namespace

const nlohmann::json& arbreMiseAJour() {
  static const nlohmann::json arbre = {{"endpoints", {variable("TARVANE_ESSAI_FLUX")}},
                                       {"pubkey", variable("TARVANE_ESSAI_CLE")},
                                       {"windows", {{"installMode", "passive"}}}};
  return arbre;
}

cadriciel::Resultat<cadriciel::majauto::Reglages> reglagesMiseAJour() {
  auto reglages = cadriciel::majauto::Reglages::depuis_json(arbreMiseAJour(), TARVANE_VERSION);
  if (!reglages) return reglages;
  reglages.valeur().autorites = variable("TARVANE_ESSAI_AUTORITES");
  return reglages;
}

}  // namespace tarvane::raccords
