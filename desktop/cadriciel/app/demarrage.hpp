// What every backend does the same way when it assembles and starts an application.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "app/constructeur.hpp"
#include "pont/pont.hpp"

namespace cadriciel {

/// Registers the commands of `greffon` on the bridge and adds its page script, if any, to
/// `scripts`.
Resultat<void> enregistrerGreffon(pont::Pont& pont, Greffon& greffon, std::string& scripts);

/// Once the loop runs and the windows exist: starts the plugins in their order, then runs
/// the setup hook. On an error it writes "Failed to setup app: " and the error to the
/// standard error stream and answers false (the backend then ends the loop with 101).
bool demarrerApplication(Application& application,
                         const std::vector<std::unique_ptr<Greffon>>& greffons,
                         const Installation& installation);

/// The open window labelled `etiquette` among a backend's windows, or nullptr.
template <typename FenetreSysteme>
Fenetre* fenetreOuverte(const std::vector<std::unique_ptr<FenetreSysteme>>& fenetres,
                        std::string_view etiquette) {
  for (const auto& f : fenetres) {
    if (f->etiquette() == etiquette && !f->detruite()) return f.get();
  }
  return nullptr;
}

/// The labels of a backend's open windows, in creation order.
template <typename FenetreSysteme>
std::vector<std::string> etiquettesOuvertes(
    const std::vector<std::unique_ptr<FenetreSysteme>>& fenetres) {
  std::vector<std::string> resultat;
  for (const auto& f : fenetres) {
    if (!f->detruite()) resultat.push_back(f->etiquette());
  }
  return resultat;
}

}  // namespace cadriciel
