// Build tool: resolves the permission manifests and grants into the C++ source of the
// compiled-in table.
//   cadriciel-permissions --sortie table.cpp --manifeste a.json... --octroi main.json...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "permissions/resolution.hpp"

namespace {

using namespace cadriciel;
using namespace cadriciel::permissions;

Resultat<std::string> lire(const std::string& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  if (!fichier) return erreur("cannot read " + chemin);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

// A C++ string literal holding exactly `texte`.
std::string litteral(const std::string& texte) {
  std::string sortie = "\"";
  for (const unsigned char c : texte) {
    if (c == '"' || c == '\\' || c == '?' || c < 0x20 || c >= 0x7f) {
      char echappe[8];
      std::snprintf(echappe, sizeof echappe, "\\%03o", c);
      sortie += echappe;
    } else {
      sortie += static_cast<char>(c);
    }
  }
  return sortie + "\"";
}

std::string liste(const std::vector<std::string>& textes) {
  std::string sortie = "{";
  for (std::size_t i = 0; i < textes.size(); ++i) sortie += (i ? ", " : "") + litteral(textes[i]);
  return sortie + "}";
}

std::string source_de(const TableResolue& table) {
  std::string source =
      "// Generated at build time from the permission manifests and grants. Do not edit.\n"
      "#include \"permissions/table.hpp\"\n\n"
      "namespace cadriciel::permissions {\n\n"
      "const TableResolue& table_compilee() {\n"
      "  static const TableResolue table{\n"
      "      {\n";
  for (const auto& entree : table.autorisees)
    source += "          Entree{" + litteral(entree.cle) + ", " + liste(entree.fenetres) + ", " +
              (entree.locale ? "true" : "false") + ", " + liste(entree.urls) + "},\n";
  source += "      },\n      " + liste(table.refusees) +
            ",\n  };\n  return table;\n}\n\n}  // namespace cadriciel::permissions\n";
  return source;
}

int executer(int argc, char** argv) {
  std::string sortie;
  std::vector<Manifeste> manifestes;
  std::vector<Octroi> octrois;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "cadriciel-permissions: " << option << " needs a value\n";
      return 2;
    }
    const std::string valeur = argv[++i];
    if (option == "--sortie") {
      sortie = valeur;
      continue;
    }
    auto texte = lire(valeur);
    if (!texte) {
      std::cerr << "cadriciel-permissions: " << texte.erreur().message << "\n";
      return 1;
    }
    if (option == "--manifeste") {
      auto manifeste = lire_manifeste(texte.valeur());
      if (!manifeste) {
        std::cerr << "cadriciel-permissions: " << valeur << ": " << manifeste.erreur().message
                  << "\n";
        return 1;
      }
      manifestes.push_back(std::move(manifeste.valeur()));
    } else if (option == "--octroi") {
      auto octroi = lire_octroi(texte.valeur());
      if (!octroi) {
        std::cerr << "cadriciel-permissions: " << valeur << ": " << octroi.erreur().message << "\n";
        return 1;
      }
      octrois.push_back(std::move(octroi.valeur()));
    } else {
      std::cerr << "cadriciel-permissions: unknown option " << option << "\n";
      return 2;
    }
  }
  if (sortie.empty()) {
    std::cerr << "cadriciel-permissions: --sortie is required\n";
    return 2;
  }
  auto table = resoudre(manifestes, octrois);
  if (!table) {
    std::cerr << "cadriciel-permissions: " << table.erreur().message << "\n";
    return 1;
  }
  const auto source = source_de(table.valeur());
  // Rewrite only on change, so an unchanged table does not rebuild its users.
  if (auto ancien = lire(sortie); ancien && ancien.valeur() == source) return 0;
  std::ofstream fichier(sortie, std::ios::binary | std::ios::trunc);
  fichier << source;
  if (!fichier.flush()) {
    std::cerr << "cadriciel-permissions: cannot write " << sortie << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return executer(argc, argv); }
