#pragma once

#include <functional>
#include <string>
#include <vector>

#include "noyau/resultat.hpp"
#include "ouvreur/lanceur.hpp"
#include "pont/greffon.hpp"

namespace cadriciel::ouvreur {

// Opens an address with the system's default handler for its scheme.
using Lanceur = std::function<Resultat<void>(const std::string& adresse)>;

// The URL opener ("opener"): `open_url` {url} opens an address its URL scope admits, and
// `adresse_ouvrable` too, and refuses any other. Its page script hands "_blank", Ctrl and Shift
// link clicks to it. `open_path` and `reveal_item_in_dir` exist but answer "not supported".
class GreffonOuvreur final : public Greffon {
 public:
  explicit GreffonOuvreur(std::vector<std::string> portee, Lanceur lanceur = lancer_par_defaut);

  std::string nom() const override { return "opener"; }
  Resultat<void> enregistrer(pont::RegistreCommandes& registre) override;
  std::string scriptPage() const override;

 private:
  std::vector<std::string> portee_;
  Lanceur lanceur_;
};

}  // namespace cadriciel::ouvreur
