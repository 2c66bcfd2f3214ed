/*
 * Registers the page's commands for opening addresses. open_url checks its arguments, then the
 * address itself, then the configured scope, and only then calls the launcher it was given; each
 * path answers the page exactly once. Two further commands are registered only to answer that they
 * are not supported.
 */
#include "ouvreur/ouvreur.hpp"

#include "ouvreur/liens.js.hpp"
#include "permissions/portee_url.hpp"

namespace cadriciel::ouvreur {

GreffonOuvreur::GreffonOuvreur(std::vector<std::string> portee, Lanceur lanceur)
    : portee_(std::move(portee)), lanceur_(std::move(lanceur)) {}

Resultat<void> GreffonOuvreur::enregistrer(pont::RegistreCommandes& registre) {
  // The handler captures `this`, so the extension must outlive the registry's use of it.
  auto ouvrir = registre.ajouter(
      "open_url", [this](pont::ContexteAppel&, const nlohmann::json& args, pont::Reponse reponse) {
        const auto url = args.find("url");
        if (url == args.end() || !url->is_string()) {
          reponse.echouer("plugin:opener|open_url needs the text argument \"url\"");
          return;
        }
        // Choosing another program than the default handler is not offered.
        if (const auto avec = args.find("with"); avec != args.end() && !avec->is_null()) {
          reponse.echouer("plugin:opener|open_url: opening with a chosen program is not supported");
          return;
        }
        const auto adresse = url->get<std::string>();
        // Both tests must pass: a wide scope cannot admit an address of a kind that
        // adresse_ouvrable refuses.
        if (!adresse_ouvrable(adresse) || !permissions::portee_admet(portee_, adresse)) {
          reponse.echouer(
              "plugin:opener|open_url not allowed for this address: the URL scope "
              "does not admit it");
          return;
        }
        if (auto r = lanceur_(adresse); !r) {
          reponse.echouer(r.erreur().message);
          return;
        }
        reponse.reussir();
      });
  if (!ouvrir) return ouvrir;
  for (const char* commande : {"open_path", "reveal_item_in_dir"}) {
    // Captured by value, because the handler runs after this loop variable is gone.
    const std::string cle = std::string("plugin:opener|") + commande;
    auto r = registre.ajouter(
        commande, [cle](pont::ContexteAppel&, const nlohmann::json&, pont::Reponse reponse) {
          reponse.echouer(cle + " is not supported");
        });
    if (!r) return r;
  }
  return {};
}

std::string GreffonOuvreur::scriptPage() const { return std::string(SCRIPT_LIENS); }

}  // namespace cadriciel::ouvreur
