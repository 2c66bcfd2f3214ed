#include "majauto/greffon.hpp"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/application.hpp"
#include "majauto/installation.hpp"

namespace cadriciel::majauto {
namespace {

// What one `check` found, held by the page as a resource.
class Candidat final : public pont::Ressource {
 public:
  std::mutex verrou;
  std::optional<Offre> offre;
  std::optional<Paquet> paquet;
  bool occupe = false;  // a download or install is running
};

}  // namespace

struct GreffonMiseAJour::Etat {
  explicit Etat(MiseAJourAuto m, std::filesystem::path e)
      : mise_a_jour(std::move(m)), executable(std::move(e)) {}

  MiseAJourAuto mise_a_jour;
  std::filesystem::path executable;
  std::string identifiant;  // the application's, which its installed files are named after
  Application* application = nullptr;
  Annulation annulation;
  std::mutex verrou;
  // The request of an install after which the program ends: it never answers the page.
  std::optional<pont::Reponse> sans_reponse;
  // Running workers, and those that have finished but are not joined yet.
  struct Travailleur {
    std::thread fil;
    std::shared_ptr<std::atomic<bool>> fini;
  };
  std::vector<Travailleur> fils;

  // Runs `tache` on a worker thread; the workers that have finished are joined first, so a
  // thread (and its stack) lives no longer than its task and the next start.
  template <class Tache>
  void lancer(Tache&& tache) {
    std::lock_guard garde(verrou);
    std::erase_if(fils, [](Travailleur& t) {
      if (!t.fini->load()) return false;
      t.fil.join();
      return true;
    });
    auto fini = std::make_shared<std::atomic<bool>>(false);
    fils.push_back({std::thread([fini, tache = std::forward<Tache>(tache)]() mutable {
                      tache();
                      fini->store(true);
                    }),
                    fini});
  }
};

GreffonMiseAJour::GreffonMiseAJour(MiseAJourAuto mise_a_jour, std::filesystem::path executable)
    : etat_(std::make_shared<Etat>(std::move(mise_a_jour), std::move(executable))) {}

GreffonMiseAJour::~GreffonMiseAJour() {
  etat_->annulation.annuler();
  std::vector<Etat::Travailleur> fils;
  {
    std::lock_guard garde(etat_->verrou);
    fils.swap(etat_->fils);
  }
  for (auto& t : fils) t.fil.join();
}

Resultat<void> GreffonMiseAJour::demarrer(Application& application) {
  if (etat_->executable.empty()) etat_->executable = application.executable();
  etat_->identifiant = application.contexte().identite.identifiant;
  etat_->application = &application;
  return {};
}

namespace {

Resultat<std::shared_ptr<Candidat>> candidat(pont::ContexteAppel& appel, const nlohmann::json& args,
                                             const char* commande) {
  const auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_unsigned())
    return erreur(std::string(commande) + " needs the update's \"rid\"");
  auto c = std::dynamic_pointer_cast<Candidat>(appel.ressource(rid->get<std::uint32_t>()));
  if (!c) return erreur(std::string(commande) + ": no such update");
  return c;
}

// Marks the candidate busy, or says why it cannot be used now.
Resultat<void> reserver(Candidat& c, bool besoin_paquet, const char* commande) {
  std::lock_guard garde(c.verrou);
  if (!c.offre) return erreur(std::string(commande) + ": no update was found");
  if (c.occupe) return erreur(std::string(commande) + ": the update is already being installed");
  if (besoin_paquet && !c.paquet)
    return erreur(std::string(commande) + ": the update has not been downloaded");
  c.occupe = true;
  return {};
}

}  // namespace

Resultat<void> GreffonMiseAJour::enregistrer(pont::RegistreCommandes& registre) {
  std::weak_ptr<Etat> faible = etat_;

  auto r = registre.ajouter(
      "check", [faible](pont::ContexteAppel& appel, const nlohmann::json&, pont::Reponse reponse) {
        auto etat = faible.lock();
        if (!etat) return reponse.echouer("the updater has stopped");
        // The resource must be made while the call runs; it stays empty when nothing is offered.
        auto c = std::make_shared<Candidat>();
        const auto rid = appel.ajouterRessource(c);
        etat->lancer([etat_brut = etat.get(), c, rid, reponse = std::move(reponse)]() mutable {
          auto offre = etat_brut->mise_a_jour.verifier(&etat_brut->annulation);
          if (!offre) return reponse.echouer(offre.erreur().message);
          if (!offre.valeur()) return reponse.reussir(nullptr);
          const auto& o = *offre.valeur();
          {
            std::lock_guard garde(c->verrou);
            c->offre = o;
          }
          reponse.reussir({{"rid", rid},
                           {"version", o.version},
                           {"body", o.notes},
                           {"date", o.date ? nlohmann::json(*o.date) : nlohmann::json(nullptr)},
                           {"currentVersion", etat_brut->mise_a_jour.reglages().version_actuelle}});
        });
      });
  if (!r) return r;

  // download, install and download_and_install share one body.
  const auto travail = [faible](const char* commande, bool telecharger, bool installer) {
    return [faible, commande, telecharger, installer](
               pont::ContexteAppel& appel, const nlohmann::json& args, pont::Reponse reponse) {
      auto etat = faible.lock();
      if (!etat) return reponse.echouer("the updater has stopped");
      auto c = candidat(appel, args, commande);
      if (!c) return reponse.echouer(c.erreur().message);
      std::optional<pont::Canal> canal;
      if (telecharger) {
        const auto valeur = args.find("onEvent");
        if (valeur == args.end())
          return reponse.echouer(std::string(commande) + " needs \"onEvent\"");
        auto ca = appel.canal(*valeur);
        if (!ca) return reponse.echouer(ca.erreur().message);
        canal = ca.valeur();
      }
      // Before downloading anything: can this installation be replaced at all?
      if (installer) {
        if (auto possible = remplacable(etat->executable, etat->identifiant); !possible)
          return reponse.echouer(possible.erreur().message);
      }
      if (auto libre = reserver(*c.valeur(), installer && !telecharger, commande); !libre)
        return reponse.echouer(libre.erreur().message);

      etat->lancer([etat_brut = etat.get(), candidat = c.valeur(), canal, telecharger, installer,
                    reponse = std::move(reponse)]() mutable {
        const auto finir = [&](std::optional<std::string> echec) {
          std::lock_guard garde(candidat->verrou);
          candidat->occupe = false;
          if (echec)
            reponse.echouer(*echec);
          else
            reponse.reussir(nullptr);
        };
        Offre offre;
        {
          std::lock_guard garde(candidat->verrou);
          offre = *candidat->offre;
        }
        if (telecharger) {
          auto paquet = etat_brut->mise_a_jour.telecharger(
              offre, [&](const nlohmann::json& e) { canal->envoyer(e); }, &etat_brut->annulation);
          if (!paquet) return finir(paquet.erreur().message);
          std::lock_guard garde(candidat->verrou);
          candidat->paquet = std::move(paquet.valeur());
        }
        if (installer) {
          // The bytes installed are the very ones verified, held in memory since.
          std::optional<Paquet> paquet;
          {
            std::lock_guard garde(candidat->verrou);
            paquet = candidat->paquet;
          }
          auto fait = etat_brut->mise_a_jour.installer(*paquet, etat_brut->executable);
          if (!fait) return finir(fait.erreur().message);
          if (fait.valeur() == Suite::quitter) {
            // The installer runs: the program ends at once, and the page hears nothing back.
            std::lock_guard garde(etat_brut->verrou);
            etat_brut->sans_reponse.emplace(std::move(reponse));
            if (etat_brut->application) etat_brut->application->quitter(0);
            return;
          }
        }
        finir(std::nullopt);
      });
    };
  };
  if (r = registre.ajouter("download", travail("plugin:updater|download", true, false)); !r)
    return r;
  if (r = registre.ajouter("install", travail("plugin:updater|install", false, true)); !r) return r;
  return registre.ajouter("download_and_install",
                          travail("plugin:updater|download_and_install", true, true));
}

}  // namespace cadriciel::majauto
