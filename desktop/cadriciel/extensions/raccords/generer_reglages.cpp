// Build tool: writes the source of the compiled-in self-update settings from the build
// settings, after checking them.
//   tarvane-reglages --flux <https feed> --cle <minisign .pub> --version <x.y.z> --sortie
//   <file.cpp>
#include <sodium.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "majauto/flux.hpp"
#include "majauto/minisign.hpp"

namespace {

std::string base64(const std::string& octets) {
  std::string texte(sodium_base64_ENCODED_LEN(octets.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(texte.data(), texte.size(),
                    reinterpret_cast<const unsigned char*>(octets.data()), octets.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  texte.resize(texte.find('\0'));
  return texte;
}

int echouer(const std::string& message) {
  std::cerr << "tarvane-reglages: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return echouer("libsodium failed to start");
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  for (const char* requise : {"--flux", "--cle", "--version", "--sortie"})
    if (!options.contains(requise)) return echouer(std::string(requise) + " is required");

  const auto& flux = options["--flux"];
  if (!cadriciel::majauto::est_https(flux) || !flux.ends_with("/raw/branch/versions/latest.json"))
    return echouer("the feed must be https and end in /raw/branch/versions/latest.json: " + flux);

  std::ifstream fichier(options["--cle"], std::ios::binary);
  if (!fichier) return echouer("cannot read the public key " + options["--cle"]);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  if (auto cle = cadriciel::majauto::lire_cle_publique(contenu.str()); !cle)
    return echouer(options["--cle"] + ": " + cle.erreur().message);
  const auto cle = base64(contenu.str());
  if (cle.size() != 152) return echouer("the public key is not a two-line minisign key file");

  const nlohmann::json arbre = {
      {"endpoints", {flux}}, {"pubkey", cle}, {"windows", {{"installMode", "passive"}}}};
  const nlohmann::json version = options["--version"];
  const std::string source =
      "// Generated at build time from the self-update build settings. Do not edit.\n"
      "#include \"raccords/reglages.hpp\"\n\n"
      "namespace tarvane::raccords {\n\n"
      "const nlohmann::json& arbreMiseAJour() {\n"
      "  static const nlohmann::json arbre = nlohmann::json::parse(R\"JSON(" +
      arbre.dump() +
      ")JSON\");\n"
      "  return arbre;\n"
      "}\n\n"
      "cadriciel::Resultat<cadriciel::majauto::Reglages> reglagesMiseAJour() {\n"
      "  return cadriciel::majauto::Reglages::depuis_json(arbreMiseAJour(), " +
      version.dump() +
      ");\n"
      "}\n\n"
      "}  // namespace tarvane::raccords\n";
  std::ifstream ancien(options["--sortie"], std::ios::binary);
  std::ostringstream texte_ancien;
  texte_ancien << ancien.rdbuf();
  if (ancien && texte_ancien.str() == source) return 0;
  std::ofstream sortie(options["--sortie"], std::ios::binary | std::ios::trunc);
  sortie << source;
  return sortie.flush() ? 0 : echouer("cannot write " + options["--sortie"]);
}
