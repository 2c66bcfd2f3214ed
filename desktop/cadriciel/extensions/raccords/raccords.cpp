// The program's permission table and its three plugins, as the shell takes them.
#include "raccords.hpp"

#include <algorithm>

#include "app/application.hpp"
#include "majauto/greffon.hpp"
#include "ouvreur/ouvreur.hpp"
#include "permissions/table.hpp"
#include "permissions/verificateur.hpp"
#include "raccords/reglages.hpp"
#include "relance/relance.hpp"
#include "requetes/requetes.hpp"

namespace tarvane::raccords {
namespace {

// The self-update plugin, which also brings in the framework's read-only app and window
// queries when it joins the running application (the shell adds no other plugin then).
class MiseAJourEtRequetes final : public cadriciel::Greffon {
 public:
  explicit MiseAJourEtRequetes(std::unique_ptr<cadriciel::Greffon> mise_a_jour)
      : mise_a_jour_(std::move(mise_a_jour)) {}
  std::string nom() const override { return mise_a_jour_->nom(); }
  cadriciel::Resultat<void> enregistrer(cadriciel::pont::RegistreCommandes& registre) override {
    return mise_a_jour_->enregistrer(registre);
  }
  cadriciel::Resultat<void> demarrer(cadriciel::Application& application) override {
    if (auto r = mise_a_jour_->demarrer(application); !r) return r;
    if (auto r =
            application.ajouterGreffon(std::make_unique<cadriciel::requetes::GreffonApplication>());
        !r)
      return r;
    return application.ajouterGreffon(std::make_unique<cadriciel::requetes::GreffonFenetre>());
  }

 private:
  std::unique_ptr<cadriciel::Greffon> mise_a_jour_;
};

}  // namespace

std::shared_ptr<const cadriciel::pont::ControleAcces> controleAcces(
    const std::string& origineLocale) {
  return std::make_shared<cadriciel::permissions::Verificateur>(
      cadriciel::permissions::table_compilee(), origineLocale);
}

std::unique_ptr<cadriciel::Greffon> greffonRelance() {
  // Resolved now, at start-up: after an update the same path starts the new program.
  auto executable = cadriciel::relance::executable_courant();
  return std::make_unique<cadriciel::relance::GreffonRelance>(executable ? executable.valeur()
                                                                         : std::filesystem::path());
}

std::unique_ptr<cadriciel::Greffon> greffonOuvreur() {
  const auto& autorisees = cadriciel::permissions::table_compilee().autorisees;
  const auto entree = std::find_if(autorisees.begin(), autorisees.end(),
                                   [](const auto& e) { return e.cle == "plugin:opener|open_url"; });
  return std::make_unique<cadriciel::ouvreur::GreffonOuvreur>(
      entree == autorisees.end() ? std::vector<std::string>{} : entree->urls);
}

cadriciel::Resultat<std::unique_ptr<cadriciel::Greffon>> greffonMiseAJour() {
  auto reglages = reglagesMiseAJour();
  if (!reglages) return reglages.erreur();
  auto mise_a_jour = cadriciel::majauto::MiseAJourAuto::creer(std::move(reglages).valeur());
  if (!mise_a_jour) return mise_a_jour.erreur();
  return std::unique_ptr<cadriciel::Greffon>(std::make_unique<MiseAJourEtRequetes>(
      std::make_unique<cadriciel::majauto::GreffonMiseAJour>(std::move(mise_a_jour).valeur())));
}

}  // namespace tarvane::raccords
