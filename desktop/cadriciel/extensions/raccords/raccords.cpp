// The program's permission table and its plugins, as the shell takes them.
#include "raccords.hpp"

#include <algorithm>

#include "majauto/greffon.hpp"
#include "ouvreur/ouvreur.hpp"
#include "permissions/table.hpp"
#include "permissions/verificateur.hpp"
#include "raccords/reglages.hpp"
#include "relance/relance.hpp"
#include "requetes/requetes.hpp"

namespace tarvane::raccords {

std::shared_ptr<const cadriciel::pont::ControleAcces> controleAcces(
    const std::string& origineLocale) {
  // The table is the one compiled into the program; origineLocale is passed on with it to the
  // checker.
  return std::make_shared<cadriciel::permissions::Verificateur>(
      cadriciel::permissions::table_compilee(), origineLocale);
}

std::unique_ptr<cadriciel::Greffon> greffonRelance() {
  // Resolved now, at start-up: after an update the same path starts the new program.
  auto executable = cadriciel::relance::executable_courant();
  // An unknown path does not stop start-up: the plugin is made with an empty path, its restart
  // command then answers an error, and exit still works.
  return std::make_unique<cadriciel::relance::GreffonRelance>(executable ? executable.valeur()
                                                                         : std::filesystem::path());
}

// Takes the opener's scope from the permission table's own entry for open_url, so the addresses
// are listed in one place.
std::unique_ptr<cadriciel::Greffon> greffonOuvreur() {
  const auto& autorisees = cadriciel::permissions::table_compilee().autorisees;
  const auto entree = std::find_if(autorisees.begin(), autorisees.end(),
                                   [](const auto& e) { return e.cle == "plugin:opener|open_url"; });
  // Without an entry the scope is an empty list, and the end iterator is not dereferenced.
  return std::make_unique<cadriciel::ouvreur::GreffonOuvreur>(
      entree == autorisees.end() ? std::vector<std::string>{} : entree->urls);
}

std::vector<std::unique_ptr<cadriciel::Greffon>> greffonsRequetes() {
  std::vector<std::unique_ptr<cadriciel::Greffon>> greffons;
  greffons.push_back(std::make_unique<cadriciel::requetes::GreffonApplication>());
  greffons.push_back(std::make_unique<cadriciel::requetes::GreffonFenetre>());
  return greffons;
}

// Two steps can fail, reading the compiled-in settings and creating the updater from them. The
// first failure is returned as it is, and no plugin is made.
cadriciel::Resultat<std::unique_ptr<cadriciel::Greffon>> greffonMiseAJour() {
  auto reglages = reglagesMiseAJour();
  if (!reglages) return reglages.erreur();
  auto mise_a_jour = cadriciel::majauto::MiseAJourAuto::creer(std::move(reglages).valeur());
  if (!mise_a_jour) return mise_a_jour.erreur();
  // Named as a pointer to the base class, the type the result carries.
  return std::unique_ptr<cadriciel::Greffon>(
      std::make_unique<cadriciel::majauto::GreffonMiseAJour>(std::move(mise_a_jour).valeur()));
}

}  // namespace tarvane::raccords
