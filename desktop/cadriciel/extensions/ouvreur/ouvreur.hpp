#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/resultat.hpp"
#include "pont/greffon.hpp"

namespace cadriciel::ouvreur {

// Opens an address with the system's default handler for its scheme.
using Lanceur = std::function<Resultat<void>(const std::string& adresse)>;

// Whether an address is one the opener hands to the system at all, whatever the scope says:
// an http, https, mailto or tel address (the scheme in any case; http and https with a host)
// made of printable ASCII, without space or backslash. Never a path or a program.
bool adresse_ouvrable(std::string_view adresse);

// The system's default-handler launch, for an address `adresse_ouvrable` admits
// (posix.ouvreur.cpp: GIO; win32.ouvreur.cpp: ShellExecuteW).
Resultat<void> lancer_par_defaut(const std::string& adresse);

// The URL opener ("opener"): `open_url` {url} opens an address its URL scope admits, and
// `adresse_ouvrable` too, and refuses any other. Its page script hands "_blank", Ctrl and Shift link clicks to it.
// `open_path` and `reveal_item_in_dir` exist but answer "not supported".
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
