/*
 * Brings plugins into an application in two stages: enregistrerGreffon puts their commands on the
 * bridge and collects their page scripts, and demarrerApplication later starts them and runs the
 * setup hook.
 */
#include "app/demarrage.hpp"

#include <cstdio>

#include "pont/message.hpp"

namespace cadriciel {

Resultat<void> enregistrerGreffon(pont::Pont& pont, Greffon& greffon, std::string& scripts) {
  const auto nom = greffon.nom();
  // Parses a whole command key with the dummy command "x", so that a name unfit for such keys is
  // refused before it registers anything.
  if (!pont::lireCle("plugin:" + nom + "|x")) return erreur("invalid plugin name \"" + nom + "\"");
  auto registre = pont.registre(nom);
  if (auto r = greffon.enregistrer(*registre); !r) {
    return erreur("plugin " + nom + ": " + r.erreur().message);
  }
  if (auto script = greffon.scriptPage(); !script.empty()) {
    // The newlines and the ";" keep a script apart from the one before it, even one that ends
    // without a semicolon or in a line comment.
    scripts += "\n;" + script + "\n";
  }
  return {};
}

bool demarrerApplication(Application& application,
                         const std::vector<std::unique_ptr<Greffon>>& greffons,
                         const Installation& installation) {
  Resultat<void> resultat;
  for (auto& g : greffons) {
    resultat = g->demarrer(application);
    if (!resultat) break;
  }
  if (resultat && installation) resultat = installation(application);
  if (!resultat) {
    std::fprintf(stderr, "Failed to setup app: %s\n", resultat.erreur().message.c_str());
    std::fflush(stderr);
  }
  return resultat.ok();
}

}  // namespace cadriciel
