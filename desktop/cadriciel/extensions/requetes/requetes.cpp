/*
 * Answers the page's questions about the program and its windows by reading the Application and
 * Fenetre objects when a command arrives, so no value is cached here. Queries are listed as pairs
 * of a name and a function, and a loop wraps each pair in a handler that answers with the
 * function's JSON. Window queries first resolve a label to a Fenetre, or answer an error. The
 * window list and the maximise toggle take no label and are registered on their own. Registration
 * stops at the first name the registry refuses.
 */
#include "requetes/requetes.hpp"

#include <functional>
#include <utility>

#include "app/application.hpp"

namespace cadriciel::requetes {
namespace {

using nlohmann::json;

using Lecture = std::function<json(const Application&)>;

// Registers each reading as a command that ignores its arguments.
Resultat<void> ajouter_toutes(pont::RegistreCommandes& registre,
                              const std::vector<std::pair<const char*, Lecture>>& lectures) {
  for (const auto& [nom, lire] : lectures) {
    // The handler copies lire, because the list it comes from is gone once registration has
    // returned.
    auto r = registre.ajouter(
        nom, [lire](pont::ContexteAppel& appel, const json&, pont::Reponse reponse) {
          reponse.reussir(lire(appel.application()));
        });
    // Names added before the refused one stay registered; the caller gets the failure.
    if (!r) return r;
  }
  return {};
}

json taille(Dimensions d) { return {{"width", d.largeur}, {"height", d.hauteur}}; }

}  // namespace

Resultat<void> GreffonApplication::enregistrer(pont::RegistreCommandes& registre) {
  return ajouter_toutes(
      registre,
      {
          {"version",
           [](const Application& a) {
             // Just the three numbers are joined: {0, 7, 5} gives "0.7.5".
             const auto& v = a.contexte().paquet.version;
             return json(std::to_string(v.majeur) + "." + std::to_string(v.mineur) + "." +
                         std::to_string(v.correctif));
           }},
          {"name",
           [](const Application& a) {
             const auto& c = a.contexte();
             // A package without a name falls back to the product name.
             return json(c.paquet.nom.empty() ? c.identite.produit : c.paquet.nom);
           }},
          {"identifier",
           [](const Application& a) { return json(a.contexte().identite.identifiant); }},
          // A plain executable: none of the system's bundle formats.
          {"bundle_type", [](const Application&) { return json(nullptr); }},
          {"supports_multiple_windows", [](const Application&) { return json(true); }},
          {"framework_version", [](const Application&) { return json(VERSION_CADRICIEL); }},
      });
}

Resultat<void> GreffonFenetre::enregistrer(pont::RegistreCommandes& registre) {
  using Requete = std::function<json(Fenetre&)>;
  // These functions take a window rather than the application, so the loop below adds the step
  // that finds it.
  const std::vector<std::pair<const char*, Requete>> requetes = {
      {"title", [](Fenetre& f) { return json(f.titre()); }},
      {"is_visible", [](Fenetre& f) { return json(f.visible()); }},
      {"is_minimized", [](Fenetre& f) { return json(f.minimisee()); }},
      {"is_maximized", [](Fenetre& f) { return json(f.maximisee()); }},
      {"is_fullscreen", [](Fenetre& f) { return json(f.pleinEcran()); }},
      {"is_focused", [](Fenetre& f) { return json(f.focalisee()); }},
      {"is_resizable", [](Fenetre& f) { return json(f.redimensionnable()); }},
      {"is_decorated", [](Fenetre& f) { return json(f.decoree()); }},
      {"inner_size", [](Fenetre& f) { return taille(f.tailleInterieure()); }},
      {"outer_size", [](Fenetre& f) { return taille(f.tailleExterieure()); }},
      {"outer_position",
       [](Fenetre& f) {
         const auto p = f.positionExterieure();
         return json{{"x", p.x}, {"y", p.y}};
       }},
      {"scale_factor", [](Fenetre& f) { return json(f.facteurEchelle()); }},
  };
  for (const auto& [nom, requete] : requetes) {
    // The full command name opens the error texts, as in: plugin:window|title: no window "autre".
    const std::string cle = std::string("plugin:window|") + nom;
    auto r = registre.ajouter(
        nom, [requete, cle](pont::ContexteAppel& appel, const json& args, pont::Reponse reponse) {
          // The calling window is the default; a "label" that is present and not null replaces it,
          // and one that is not a text is an error.
          std::string etiquette = appel.appelant().fenetre;
          if (const auto l = args.find("label"); l != args.end() && !l->is_null()) {
            if (!l->is_string()) return reponse.echouer(cle + ": \"label\" must be a text");
            etiquette = l->get<std::string>();
          }
          // Looked up at each call, so a label that names no window gives an error answer instead
          // of a null dereference.
          Fenetre* fenetre = appel.application().fenetre(etiquette);
          if (fenetre == nullptr) return reponse.echouer(cle + ": no window \"" + etiquette + "\"");
          reponse.reussir(requete(*fenetre));
        });
    if (!r) return r;
  }
  auto liste = registre.ajouter("get_all_windows",
                                [](pont::ContexteAppel& appel, const json&, pont::Reponse reponse) {
                                  reponse.reussir(json(appel.application().etiquettes()));
                                });
  if (!liste) return liste;
  return registre.ajouter("internal_toggle_maximize", [](pont::ContexteAppel& appel, const json&,
                                                         pont::Reponse reponse) {
    // The toggle acts on the calling window alone: a "label" argument is not read.
    Fenetre* fenetre = appel.application().fenetre(appel.appelant().fenetre);
    if (fenetre == nullptr)
      return reponse.echouer("plugin:window|internal_toggle_maximize: no window");
    if (auto r = fenetre->basculerMaximisation(); !r) return reponse.echouer(r.erreur().message);
    reponse.reussir();
  });
}

}  // namespace cadriciel::requetes
