/*
 * Turns the page's restart and exit requests into calls on the application. A restart runs the
 * starter inside the application's ceder and quits only once that has succeeded; exit checks its
 * argument, then quits. The restart handler keeps a pointer to the plugin, which must therefore
 * outlive the registered command.
 */
#include "relance/relance.hpp"

#include "app/application.hpp"

namespace cadriciel::relance {

GreffonRelance::GreffonRelance(std::filesystem::path executable, Demarreur demarreur)
    : executable_(std::move(executable)), demarreur_(std::move(demarreur)) {}

Resultat<void> GreffonRelance::enregistrer(pont::RegistreCommandes& registre) {
  auto relancer = registre.ajouter(
      "restart", [this](pont::ContexteAppel& appel, const nlohmann::json&, pont::Reponse reponse) {
        if (executable_.empty()) {
          reponse.echouer("plugin:process|restart: the program's path is unknown");
          return;
        }
        // The new program must become the session's one, not hand over to this one.
        auto demarrer = [this] { return demarreur_(executable_); };
        // A failed start comes back through ceder; returning here keeps this program running.
        if (auto r = appel.application().ceder(demarrer); !r) {
          reponse.echouer(r.erreur().message);
          return;
        }
        // The page is answered before quitting begins.
        reponse.reussir();
        appel.application().quitter(0);
      });
  if (!relancer) return relancer;
  return registre.ajouter(
      "exit", [](pont::ContexteAppel& appel, const nlohmann::json& args, pont::Reponse reponse) {
        int code = 0;
        // A missing or null code means 0; 3 quits with 3, while the text "3" is refused.
        if (const auto c = args.find("code"); c != args.end() && !c->is_null()) {
          if (!c->is_number_integer()) {
            reponse.echouer("plugin:process|exit: \"code\" must be an integer");
            return;
          }
          code = c->get<int>();
        }
        reponse.reussir();
        appel.application().quitter(code);
      });
}

}  // namespace cadriciel::relance
