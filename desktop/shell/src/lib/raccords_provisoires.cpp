// Interim permission policy and plugins, used until the permission table and the plugins
// are linked in (see raccords.hpp).
#include <string>

#include "pont/origine.hpp"
#include "raccords.hpp"

namespace tarvane::raccords {
namespace {

class PolitiqueProvisoire final : public cadriciel::pont::ControleAcces {
 public:
  explicit PolitiqueProvisoire(std::string origineLocale)
      : origineLocale_(std::move(origineLocale)) {}

  cadriciel::pont::Decision verifier(std::string_view commande,
                                     const cadriciel::pont::Appelant& appelant) const override {
    const bool commandeAdmise =
        commande == "plugin:event|listen" || commande == "plugin:event|unlisten";
    if (commandeAdmise && appelant.fenetre == "main" && appelant.trameSuperieure &&
        cadriciel::pont::memeOrigine(appelant.origine, origineLocale_)) {
      return cadriciel::pont::Decision::autoriser();
    }
    return cadriciel::pont::Decision::refuser(cadriciel::pont::motifRefus(commande, appelant));
  }

 private:
  std::string origineLocale_;
};

}  // namespace

std::shared_ptr<const cadriciel::pont::ControleAcces> controleAcces(
    const std::string& origineLocale) {
  return std::make_shared<PolitiqueProvisoire>(origineLocale);
}

std::unique_ptr<cadriciel::Greffon> greffonRelance() { return nullptr; }
std::unique_ptr<cadriciel::Greffon> greffonOuvreur() { return nullptr; }
std::vector<std::unique_ptr<cadriciel::Greffon>> greffonsRequetes() { return {}; }

cadriciel::Resultat<std::unique_ptr<cadriciel::Greffon>> greffonMiseAJour() {
  return std::unique_ptr<cadriciel::Greffon>{};
}

}  // namespace tarvane::raccords
