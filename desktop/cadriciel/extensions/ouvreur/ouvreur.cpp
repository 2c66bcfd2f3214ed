#include "ouvreur/ouvreur.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "ouvreur/liens.js.hpp"
#include "permissions/portee_url.hpp"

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

GreffonOuvreur::GreffonOuvreur(std::vector<std::string> portee, Lanceur lanceur)
    : portee_(std::move(portee)), lanceur_(std::move(lanceur)) {}

Resultat<void> GreffonOuvreur::enregistrer(pont::RegistreCommandes& registre) {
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
