/*
 * Turns a backend's raw request into a bridge call and the bridge's reply into a status, headers
 * and body. Requests from unknown views, preflights and other methods are answered at once,
 * without reaching the bridge.
 */
#include "pont/transport.hpp"

#include "pont/message.hpp"
#include "pont/origine.hpp"

namespace cadriciel::pont {

std::string lireCorps(const std::function<std::ptrdiff_t(char*, std::size_t)>& lire) {
  std::string corps;
  char tampon[16384];
  // The size is tested before each read, so a body of exactly 65536 bytes is read further, and the
  // result can reach 81920 bytes at most.
  while (corps.size() <= TAILLE_MAX_MESSAGE) {
    const std::ptrdiff_t lu = lire(tampon, sizeof tampon);
    if (lu <= 0) break;
    corps.append(tampon, static_cast<std::size_t>(lu));
  }
  return corps;
}

void servir(Pont& pont, Application& application, const Vue* vue, RequeteTransport requete,
            std::string_view origineLocale, std::function<void(ReponseTransport)> livrer) {
  // Only the program's own origin may read the answers.
  const std::vector<std::pair<std::string, std::string>> cors = {
      {"Access-Control-Allow-Origin",
       memeOrigine(requete.origine, origineLocale) ? requete.origine : std::string(origineLocale)}};
  if (!vue) {
    livrer({400, "text/plain", "unknown web view", cors});
    return;
  }
  if (requete.methode == "OPTIONS") {
    auto entetes = cors;
    entetes.emplace_back("Access-Control-Allow-Methods", "POST");
    entetes.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    livrer({204, "text/plain", "", std::move(entetes)});
    return;
  }
  if (requete.methode != "POST") {
    livrer({405, "text/plain", "the bridge accepts POST only", cors});
    return;
  }
  // The reply owns `livrer` and a copy of the headers because it may be answered after this
  // function returns.
  pont.traiter(application, *vue, requete.origine, requete.corps,
               Reponse([livrer = std::move(livrer), cors](bool ok, std::string texte) {
                 livrer({ok ? 200 : 400, ok ? "application/json" : "text/plain; charset=utf-8",
                         std::move(texte), cors});
               }));
}

}  // namespace cadriciel::pont
