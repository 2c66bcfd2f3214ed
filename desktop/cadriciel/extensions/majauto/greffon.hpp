#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "majauto/majauto.hpp"
#include "noyau/resultat.hpp"
#include "pont/greffon.hpp"

namespace cadriciel::majauto {

// The self-update plugin ("updater"). Its network work runs on worker threads; answers and
// download events reach the page from there.
//   check {}                              -> null, or {rid, version, body, date, currentVersion}
//   download {rid, onEvent}               -> downloads and verifies, keeps the verified bytes
//   install {rid}                         -> installs the bytes `download` verified
//   download_and_install {rid, onEvent}   -> both
// onEvent receives {event: "Started", data: {contentLength}}, {event: "Progress",
// data: {chunkLength}} for each chunk and {event: "Finished"} once the package is verified.
class GreffonMiseAJour final : public Greffon {
 public:
  // `executable` empty: the application's own, resolved at its start-up.
  GreffonMiseAJour(MiseAJourAuto mise_a_jour, std::filesystem::path executable = {});
  ~GreffonMiseAJour() override;

  std::string nom() const override { return "updater"; }
  Resultat<void> enregistrer(pont::RegistreCommandes& registre) override;
  Resultat<void> demarrer(Application& application) override;

 private:
  struct Etat;
  std::shared_ptr<Etat> etat_;
};

}  // namespace cadriciel::majauto
