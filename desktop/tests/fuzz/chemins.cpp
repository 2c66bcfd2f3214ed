// Fuzz target: request paths and addresses (decoding, fall-backs, serving), policies, origins
// and page address admission.
#include <brotli/encode.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "fichiers/service.hpp"
#include "noyau/adresse.hpp"
#include "pont/origine.hpp"

namespace {

using namespace cadriciel::fichiers;

struct Fixe {
  std::vector<std::string> cles{"/assets/app.js", "/docs/index.html", "/index.html",
                                "/version.json"};
  std::vector<std::string> textes{"x()", "<p>", "<!doctype html>", "{}"};
  std::vector<std::vector<unsigned char>> donnees;
  std::vector<Entree> entrees;
  std::vector<std::string_view> hachages{"AAA="};
  Table table;

  Fixe() {
    for (const auto& t : textes) {
      std::vector<unsigned char> d(BrotliEncoderMaxCompressedSize(t.size()) + 16);
      std::size_t n = d.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, t.size(),
                            reinterpret_cast<const uint8_t*>(t.data()), &n, d.data());
      d.resize(n);
      donnees.push_back(std::move(d));
    }
    for (std::size_t i = 0; i < cles.size(); ++i)
      entrees.push_back({cles[i], donnees[i], textes[i].size()});
    table = {entrees, hachages};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* octets, size_t taille) {
  static const Fixe fixe;
  const std::string_view texte(reinterpret_cast<const char*>(octets), taille);

  const auto decode = decoderPourcent(texte);
  const auto trouve = resoudre(fixe.table, texte);
  // Whatever the path, the answer is one of the table's entries or a malformed-path error.
  if (trouve && trouve.valeur() == nullptr) __builtin_trap();
  if (!trouve && decode) __builtin_trap();
  const auto reponse = servir(fixe.table, "default-src 'self'", texte);
  if (reponse.statut != 200 && reponse.statut != 400) __builtin_trap();

  const auto politique = composerPolitique(texte, fixe.table.hachagesScripts);
  if (politique.find("script-src") == std::string::npos) __builtin_trap();
  (void)cadriciel::pont::lireOrigine(texte);
  (void)cadriciel::pont::memeOrigine(texte, "tarvane://localhost");
  // An admitted page address is the program's origin itself (any case), then nothing or a
  // path, query or fragment: no user info, port or longer host gets through.
  if (cadriciel::pont::adresseAdmise(texte, "tarvane://localhost")) {
    constexpr std::string_view ORIGINE = "tarvane://localhost";
    if (texte.size() < ORIGINE.size()) __builtin_trap();
    for (std::size_t i = 0; i < ORIGINE.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(texte[i])) != ORIGINE[i]) __builtin_trap();
    }
    if (texte.size() > ORIGINE.size() &&
        std::string_view("/?#").find(texte[ORIGINE.size()]) == std::string_view::npos) {
      __builtin_trap();
    }
  }
  // A file is served only for an address on the program's origin exactly, then a path.
  const auto servie =
      servirAdresse(&fixe.table, "default-src 'self'", "tarvane://localhost", texte);
  if (servie.statut == 200 &&
      !(texte.starts_with("tarvane://localhost") &&
        (texte.size() == 19 || std::string_view("/?#").find(texte[19]) != std::string_view::npos)))
    __builtin_trap();
  (void)cadriciel::lireAdresse(texte);
  (void)cadriciel::estCanonique(texte);
  (void)typeContenu(texte);
  return 0;
}
