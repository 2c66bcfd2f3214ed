#include "lancement.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/constructeur.hpp"
#include "barre.hpp"
#include "configuration.hpp"
#include "noyau/fil.hpp"
#include "raccords.hpp"

namespace tarvane {
namespace {

constexpr int CODE_ECHEC = 101;

[[noreturn]] void terminer(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

#ifdef TARVANE_ESSAIS
bool echecForce(std::string_view etape) {
  const char* echec = std::getenv("TARVANE_ESSAI_ECHEC");
  return echec && etape == echec;
}
#endif

}  // namespace

void run() {
  cadriciel::Constructeur constructeur;
  if (auto relance = raccords::greffonRelance()) constructeur.greffon(std::move(relance));
  if (auto ouvreur = raccords::greffonOuvreur()) constructeur.greffon(std::move(ouvreur));
  for (auto& requetes : raccords::greffonsRequetes()) constructeur.greffon(std::move(requetes));
  constructeur.installation(installer);
  // Started again in the same session: the program already running shows its window.
  constructeur.nouveauLancement(montrer);
#ifdef TARVANE_ESSAIS
  if (echecForce("installation")) {
    constructeur.installation([](cadriciel::Application&) -> cadriciel::Resultat<void> {
      return cadriciel::erreur("forced failure of the setup hook (test build)");
    });
  }
#endif

  std::size_t pile = cadriciel::PILE_CONTEXTE;
#ifdef TARVANE_ESSAIS
  if (echecForce("fil")) pile = static_cast<std::size_t>(-1) / 2;  // no system gives this stack
#endif
  std::optional<cadriciel::Contexte> contexte;
  auto fil = cadriciel::executerSurFil("contexte", pile, [&contexte] {
    auto resultat = contexteCompile();
    if (!resultat) {
      std::fprintf(stderr, "%s\n", resultat.erreur().message.c_str());
      std::fprintf(stderr, "the generated context failed during its creation\n");
      std::fflush(stderr);
      std::_Exit(CODE_ECHEC);
    }
    contexte = std::move(resultat).valeur();
  });
  if (!fil) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n",
                 fil.erreur().message.c_str());
    terminer(CODE_ECHEC);
  }

#ifdef TARVANE_ESSAIS
  if (echecForce("construction")) contexte->fichiers = nullptr;  // a context the builder refuses
#endif
  auto application = std::move(constructeur).construire(std::move(*contexte));
  if (!application) {
    std::fprintf(stderr, "erreur au lancement de Tarvane: %s\n",
                 application.erreur().message.c_str());
    terminer(CODE_ECHEC);
  }
  const int code = application.valeur()->executer([](cadriciel::EvenementExecution) {});
  application.valeur().reset();
  terminer(code);
}

}  // namespace tarvane
