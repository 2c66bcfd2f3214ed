#include "permissions/resolution.hpp"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

namespace cadriciel::permissions {
namespace {

using json = nlohmann::json;

std::string avec_tirets(std::string_view commande) {
  std::string nom(commande);
  std::replace(nom.begin(), nom.end(), '_', '-');
  return nom;
}

Resultat<std::vector<std::string>> liste_textes(const json& objet, const char* cle) {
  std::vector<std::string> textes;
  if (!objet.contains(cle)) return textes;
  const auto& liste = objet.at(cle);
  if (!liste.is_array()) return erreur(std::string("\"") + cle + "\" must be a list");
  for (const auto& element : liste) {
    if (!element.is_string()) return erreur(std::string("\"") + cle + "\" must hold only texts");
    textes.push_back(element.get<std::string>());
  }
  return textes;
}

Resultat<std::vector<std::string>> urls_de(const json& objet) {
  std::vector<std::string> urls;
  if (!objet.contains("autoriser")) return urls;
  const auto& liste = objet.at("autoriser");
  if (!liste.is_array()) return erreur("\"autoriser\" must be a list");
  for (const auto& element : liste) {
    if (!element.is_object() || !element.contains("url") || !element.at("url").is_string())
      return erreur("each scope entry needs a \"url\" text");
    auto url = element.at("url").get<std::string>();
    // A placeholder the build did not fill in must never reach the table.
    if (url.empty() || url.find('@') != std::string::npos)
      return erreur("scope address \"" + url + "\" was not set by the build");
    urls.push_back(std::move(url));
  }
  return urls;
}

Resultat<json> analyser(std::string_view texte) {
  auto document = json::parse(texte, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return erreur("not a JSON object");
  return document;
}

Resultat<std::string> identifiant_de(const json& document) {
  if (!document.contains("identifiant") || !document.at("identifiant").is_string() ||
      document.at("identifiant").get<std::string>().empty())
    return erreur("missing \"identifiant\"");
  return document.at("identifiant").get<std::string>();
}

}  // namespace

std::string nom_autorisation(std::string_view commande) { return "allow-" + avec_tirets(commande); }

std::string Manifeste::plugin() const {
  constexpr std::string_view prefixe = "core:";
  if (identifiant.starts_with(prefixe)) return identifiant.substr(prefixe.size());
  return identifiant;
}

Resultat<Manifeste> lire_manifeste(std::string_view texte) {
  auto document = analyser(texte);
  if (!document) return erreur("manifest: " + document.erreur().message);
  auto identifiant = identifiant_de(document.valeur());
  if (!identifiant) return erreur("manifest: " + identifiant.erreur().message);
  Manifeste manifeste;
  manifeste.identifiant = identifiant.valeur();
  const auto contexte = "manifest " + manifeste.identifiant + ": ";

  auto commandes = liste_textes(document.valeur(), "commandes");
  if (!commandes) return erreur(contexte + commandes.erreur().message);
  manifeste.commandes = commandes.valeur();
  std::set<std::string> vues;
  for (const auto& commande : manifeste.commandes) {
    if (commande.empty() || !vues.insert(commande).second)
      return erreur(contexte + "empty or repeated command \"" + commande + "\"");
    manifeste.permissions["allow-" + avec_tirets(commande)].autorise.push_back(commande);
    manifeste.permissions["deny-" + avec_tirets(commande)].refuse.push_back(commande);
  }

  if (document.valeur().contains("permissions")) {
    const auto& propres = document.valeur().at("permissions");
    if (!propres.is_object()) return erreur(contexte + "\"permissions\" must be an object");
    for (const auto& [nom, definition] : propres.items()) {
      if (manifeste.permissions.contains(nom))
        return erreur(contexte + "permission \"" + nom + "\" is defined twice");
      if (!definition.is_object()) return erreur(contexte + "permission \"" + nom + "\" malformed");
      Permission permission;
      if (definition.contains("commandes")) {
        const auto& commandes_permission = definition.at("commandes");
        auto autorise = liste_textes(commandes_permission, "autoriser");
        auto refuse = liste_textes(commandes_permission, "refuser");
        if (!autorise || !refuse) return erreur(contexte + "permission \"" + nom + "\" malformed");
        permission.autorise = autorise.valeur();
        permission.refuse = refuse.valeur();
      }
      if (definition.contains("portee")) {
        auto urls = urls_de(definition.at("portee"));
        if (!urls) return erreur(contexte + urls.erreur().message);
        permission.urls = urls.valeur();
      }
      for (const auto& commande : permission.autorise)
        if (!vues.contains(commande))
          return erreur(contexte + "unknown command \"" + commande + "\"");
      for (const auto& commande : permission.refuse)
        if (!vues.contains(commande))
          return erreur(contexte + "unknown command \"" + commande + "\"");
      manifeste.permissions[nom] = std::move(permission);
    }
  }

  if (document.valeur().contains("ensembles")) {
    const auto& ensembles = document.valeur().at("ensembles");
    if (!ensembles.is_object()) return erreur(contexte + "\"ensembles\" must be an object");
    for (const auto& [nom, membres] : ensembles.items()) {
      if (manifeste.permissions.contains(nom))
        return erreur(contexte + "set \"" + nom + "\" has the name of a permission");
      auto liste = liste_textes(ensembles, nom.c_str());
      if (!liste) return erreur(contexte + liste.erreur().message);
      manifeste.ensembles[nom] = liste.valeur();
    }
  }
  return manifeste;
}

Resultat<Octroi> lire_octroi(std::string_view texte) {
  auto document = analyser(texte);
  if (!document) return erreur("grant: " + document.erreur().message);
  auto identifiant = identifiant_de(document.valeur());
  if (!identifiant) return erreur("grant: " + identifiant.erreur().message);
  Octroi octroi;
  octroi.identifiant = identifiant.valeur();
  const auto contexte = "grant " + octroi.identifiant + ": ";

  auto fenetres = liste_textes(document.valeur(), "fenetres");
  if (!fenetres) return erreur(contexte + fenetres.erreur().message);
  if (fenetres.valeur().empty()) return erreur(contexte + "no window");
  octroi.fenetres = fenetres.valeur();
  for (const auto& fenetre : octroi.fenetres)
    if (fenetre.empty()) return erreur(contexte + "empty window label");

  auto vues = liste_textes(document.valeur(), "vues");
  if (!vues) return erreur(contexte + vues.erreur().message);
  if (!vues.valeur().empty())
    return erreur(contexte + "grants to named web views are not supported");

  // Only the program's own pages can hold a grant: remote pages get nothing.
  if (!document.valeur().contains("origine") || document.valeur().at("origine") != "locale")
    return erreur(contexte + "\"origine\" must be \"locale\"");

  if (!document.valeur().contains("permissions") || !document.valeur().at("permissions").is_array())
    return erreur(contexte + "\"permissions\" must be a list");
  for (const auto& element : document.valeur().at("permissions")) {
    Octroi::Element accorde;
    if (element.is_string()) {
      accorde.identifiant = element.get<std::string>();
    } else if (element.is_object()) {
      auto id = identifiant_de(element);
      if (!id) return erreur(contexte + id.erreur().message);
      accorde.identifiant = id.valeur();
      auto urls = urls_de(element);
      if (!urls) return erreur(contexte + urls.erreur().message);
      accorde.urls = urls.valeur();
    } else {
      return erreur(contexte + "a permission is a text or an object");
    }
    octroi.permissions.push_back(std::move(accorde));
  }
  auto refuser = liste_textes(document.valeur(), "refuser");
  if (!refuser) return erreur(contexte + refuser.erreur().message);
  octroi.refuser = refuser.valeur();
  return octroi;
}

Resultat<TableResolue> resoudre(const std::vector<Manifeste>& manifestes,
                                const std::vector<Octroi>& octrois) {
  std::map<std::string, const Manifeste*> par_identifiant;
  for (const auto& manifeste : manifestes)
    if (!par_identifiant.emplace(manifeste.identifiant, &manifeste).second)
      return erreur("manifest " + manifeste.identifiant + " is given twice");

  // A permission reached through the sets, with the manifest that defines it.
  struct Atteinte {
    const Manifeste* manifeste;
    const Permission* permission;
  };

  // Expands an identifier ("manifest:name"; a set member without a manifest is local to its
  // set's manifest) into the permissions it stands for.
  std::function<Resultat<void>(const std::string&, const Manifeste*, std::vector<std::string>&,
                               std::vector<Atteinte>&)>
      developper = [&](const std::string& identifiant, const Manifeste* local,
                       std::vector<std::string>& chemin,
                       std::vector<Atteinte>& atteintes) -> Resultat<void> {
    const Manifeste* manifeste = local;
    std::string nom = identifiant;
    if (const auto separateur = identifiant.rfind(':'); separateur != std::string::npos) {
      const auto trouve = par_identifiant.find(identifiant.substr(0, separateur));
      if (trouve == par_identifiant.end())
        return erreur("unknown manifest in \"" + identifiant + "\"");
      manifeste = trouve->second;
      nom = identifiant.substr(separateur + 1);
    }
    if (manifeste == nullptr) return erreur("\"" + identifiant + "\" names no manifest");
    const auto complet = manifeste->identifiant + ":" + nom;
    if (std::find(chemin.begin(), chemin.end(), complet) != chemin.end())
      return erreur("set \"" + complet + "\" includes itself");
    if (const auto permission = manifeste->permissions.find(nom);
        permission != manifeste->permissions.end()) {
      atteintes.push_back({manifeste, &permission->second});
      return {};
    }
    const auto ensemble = manifeste->ensembles.find(nom);
    if (ensemble == manifeste->ensembles.end())
      return erreur("unknown permission \"" + complet + "\"");
    chemin.push_back(complet);
    for (const auto& membre : ensemble->second)
      if (auto r = developper(membre, manifeste, chemin, atteintes); !r) return r;
    chemin.pop_back();
    return {};
  };

  std::map<std::string, Entree> autorisees;
  std::set<std::string> refusees;
  const auto cle_de = [](const Manifeste& m, const std::string& commande) {
    return "plugin:" + m.plugin() + "|" + commande;
  };

  for (const auto& octroi : octrois) {
    const auto accorder = [&](const Manifeste& manifeste, const std::string& commande,
                              const std::vector<std::string>& urls) {
      auto& entree = autorisees[cle_de(manifeste, commande)];
      entree.cle = cle_de(manifeste, commande);
      entree.locale = octroi.locale;
      for (const auto& fenetre : octroi.fenetres)
        if (std::find(entree.fenetres.begin(), entree.fenetres.end(), fenetre) ==
            entree.fenetres.end())
          entree.fenetres.push_back(fenetre);
      for (const auto& url : urls)
        if (std::find(entree.urls.begin(), entree.urls.end(), url) == entree.urls.end())
          entree.urls.push_back(url);
    };

    for (const auto& element : octroi.permissions) {
      std::vector<std::string> chemin;
      std::vector<Atteinte> atteintes;
      if (auto r = developper(element.identifiant, nullptr, chemin, atteintes); !r)
        return erreur("grant " + octroi.identifiant + ": " + r.erreur().message);
      for (const auto& [manifeste, permission] : atteintes) {
        std::vector<std::string> urls = element.urls;
        urls.insert(urls.end(), permission->urls.begin(), permission->urls.end());
        for (const auto& commande : permission->autorise) accorder(*manifeste, commande, urls);
        for (const auto& commande : permission->refuse)
          refusees.insert(cle_de(*manifeste, commande));
      }
      // A scope-only permission lends its addresses to the plugin's granted commands.
      for (const auto& [manifeste, permission] : atteintes)
        if (permission->autorise.empty() && permission->refuse.empty() && !permission->urls.empty())
          for (auto& [cle, entree] : autorisees)
            if (cle.starts_with("plugin:" + manifeste->plugin() + "|"))
              for (const auto& url : permission->urls)
                if (std::find(entree.urls.begin(), entree.urls.end(), url) == entree.urls.end())
                  entree.urls.push_back(url);
    }
    for (const auto& identifiant : octroi.refuser) {
      std::vector<std::string> chemin;
      std::vector<Atteinte> atteintes;
      if (auto r = developper(identifiant, nullptr, chemin, atteintes); !r)
        return erreur("grant " + octroi.identifiant + ": " + r.erreur().message);
      for (const auto& [manifeste, permission] : atteintes) {
        for (const auto& commande : permission->autorise)
          refusees.insert(cle_de(*manifeste, commande));
        for (const auto& commande : permission->refuse)
          refusees.insert(cle_de(*manifeste, commande));
      }
    }
  }

  TableResolue table;
  for (auto& [cle, entree] : autorisees) table.autorisees.push_back(std::move(entree));
  table.refusees.assign(refusees.begin(), refusees.end());
  return table;
}

}  // namespace cadriciel::permissions
