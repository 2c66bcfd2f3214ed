// The test build's stand-in for the web view, where none runs (under wine): it asks for its
// window's page through the program's own scheme handler, as a web view does, and writes the
// answer it got as one line, "page " + JSON (address, status, type, headers, body).
#include <cstdio>
#include <nlohmann/json.hpp>

#include "win32/win32.prive.hpp"

namespace cadriciel::win32 {
namespace {

class VueLectrice final : public VueWin32 {
 public:
  explicit VueLectrice(ApplicationWin32& application) : application_(application) {}

  void charger(const std::string& adresse) override {
    const auto reponse = application_.servirFichier(adresse);
    nlohmann::json entetes = nlohmann::json::object();
    for (const auto& [nom, valeur] : reponse.entetes) entetes[nom] = valeur;
    const nlohmann::json ligne{{"adresse", adresse},
                               {"statut", reponse.statut},
                               {"type", reponse.typeContenu},
                               {"entetes", entetes},
                               {"corps", reponse.corps}};
    std::printf("page %s\n", ligne.dump().c_str());
    std::fflush(stdout);
  }
  void redimensionner(const RECT&) override {}
  void focaliser() override {}

 private:
  ApplicationWin32& application_;
};

class FabriqueLectrices final : public FabriqueVues {
 public:
  Resultat<std::unique_ptr<VueWin32>> creer(ApplicationWin32& application, HWND,
                                            const ConfigFenetre&, pont::Vue) override {
    return std::unique_ptr<VueWin32>(std::make_unique<VueLectrice>(application));
  }
};

}  // namespace

std::unique_ptr<FabriqueVues> fabriqueVuesEssai() { return std::make_unique<FabriqueLectrices>(); }

}  // namespace cadriciel::win32
