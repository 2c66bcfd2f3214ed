/*
 * Carries an application from its checked context to its exit code, leaving the window system to
 * the backend. verifier has to pass before enregistrerGreffons, which dereferences each plugin.
 * executerBoucle then queues demarrer and hands control to the backend's loop; that task opens the
 * windows first, so that plugins and the setup hook can look them up by label.
 */
#include "app/socle.hpp"

#include <cstdio>

#include "pont/origine.hpp"

namespace cadriciel {

// Members are initialised in the order of their declaration: contexte_ must stay declared before
// pont_, which reads the access control from it once the argument has been moved from.
SocleApplication::SocleApplication(Contexte contexte,
                                   std::vector<std::unique_ptr<Greffon>> greffons,
                                   Installation installation, NouveauLancement nouveauLancement)
    : contexte_(std::move(contexte)),
      pont_(contexte_.acces),
      greffons_(std::move(greffons)),
      installation_(std::move(installation)),
      nouveauLancement_(std::move(nouveauLancement)) {}

Resultat<void> SocleApplication::verifier() const {
  if (auto r = verifierContexte(contexte_); !r) return r;
  for (const auto& g : greffons_) {
    if (!g) return erreur("a plugin is missing");
  }
  return {};
}

Resultat<void> SocleApplication::enregistrerGreffons() {
  for (auto& g : greffons_) {
    if (auto r = enregistrerGreffon(pont_, *g, scriptsGreffons_); !r) return r;
  }
  return {};
}

Resultat<void> SocleApplication::emettre(std::string_view evenement, const nlohmann::json& charge) {
  return pont_.emettre(evenement, charge);
}

Resultat<void> SocleApplication::ajouterGreffon(std::unique_ptr<Greffon> greffon) {
  if (!greffon) return erreur("a plugin is missing");
  if (auto r = enregistrerGreffon(pont_, *greffon, scriptsGreffons_); !r) return r;
  // The reference is to the plugin itself, not to its slot in the vector, so it stays valid if
  // greffons_ grows while the plugin starts. Before the loop runs the plugin is only kept, and
  // demarrer starts it with the others.
  auto& ajoute = *greffons_.emplace_back(std::move(greffon));
  if (enCours_) return ajoute.demarrer(*this);
  return {};
}

int SocleApplication::executerBoucle(std::function<void(EvenementExecution)> rappel,
                                     const std::function<void()>& tourner) {
  rappel_ = std::move(rappel);
  // Queued before the loop is entered, so the start-up runs inside it, where quitter can end it.
  surBouclePrincipale([this] { demarrer(); });
  enCours_ = true;
  tourner();
  enCours_ = false;
  notifier(EvenementExecution::sortie);
  return code_;
}

void SocleApplication::demarrer() {
  for (const auto& config : contexte_.fenetres) {
    if (!config.creeeAuDemarrage) continue;
    // View numbers start at 1, and a window not marked for start-up uses none.
    if (auto r = ouvrirFenetre(config, prochaineVue_++); !r) {
      std::fprintf(stderr, "erreur au lancement de %s: %s\n", contexte_.identite.produit.c_str(),
                   r.erreur().message.c_str());
      std::fflush(stderr);
      quitter(101);
      return;
    }
  }
  if (!demarrerApplication(*this, greffons_, installation_)) {
    quitter(101);
    return;
  }
  notifier(EvenementExecution::pret);
}

void SocleApplication::relance() {
  if (nouveauLancement_) nouveauLancement_(*this);
}

std::string SocleApplication::adresseDepart(const ConfigFenetre& config) const {
  if (contexte_.adresseDeveloppement) return *contexte_.adresseDeveloppement;
  std::string_view adresse = config.adresse;
  if (!adresse.empty() && adresse.front() == '/') adresse.remove_prefix(1);
  return std::string(ORIGINE_PROGRAMME) + "/" + std::string(adresse);
}

bool SocleApplication::adresseAdmise(std::string_view adresse) const {
  return pont::adresseAdmise(adresse, originePages());
}

fichiers::ReponseFichier SocleApplication::servirFichier(std::string_view adresse) const {
  return fichiers::servirAdresse(contexte_.fichiers, contexte_.politique, ORIGINE_PROGRAMME,
                                 adresse);
}

}  // namespace cadriciel
