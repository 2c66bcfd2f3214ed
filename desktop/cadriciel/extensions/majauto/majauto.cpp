/*
 * Drives an update from settings to installation. The settings are parsed and checked once, when
 * the object is created, and the const methods then work from them: the feed yields an offer, the
 * offer yields a package, and the package goes to the platform's installer. Downloaded bytes pass
 * through a private file and are authenticated before a package is returned, so installation
 * relies on receiving a package that came from the download step.
 */
#include "majauto/majauto.hpp"

#include "majauto/transfert.hpp"

namespace cadriciel::majauto {

Resultat<Reglages> Reglages::depuis_json(const nlohmann::json& arbre,
                                         std::string version_actuelle) {
  if (!arbre.is_object()) return erreur("updater settings: not an object");
  const auto points = arbre.find("endpoints");
  if (points == arbre.end() || !points->is_array() || points->size() != 1 ||
      !(*points)[0].is_string())
    return erreur("updater settings: \"endpoints\" must hold one address");
  const auto cle = arbre.find("pubkey");
  if (cle == arbre.end() || !cle->is_string())
    return erreur("updater settings: \"pubkey\" is missing");
  // Windows installers always run in passive mode: it is the one mode there is.
  if (const auto windows = arbre.find("windows"); windows != arbre.end()) {
    // When "windows" is not an object, end() is only a filler, as the next test fails before
    // looking at it. A missing "windows" or a missing "installMode" is accepted.
    const auto mode = windows->is_object() ? windows->find("installMode") : windows->end();
    if (!windows->is_object() || (mode != windows->end() && *mode != "passive"))
      return erreur("updater settings: \"windows\" must hold \"installMode\": \"passive\"");
  }
  Reglages reglages;
  reglages.flux = (*points)[0].get<std::string>();
  reglages.cle_publique = cle->get<std::string>();
  reglages.version_actuelle = std::move(version_actuelle);
  return reglages;
}

Resultat<MiseAJourAuto> MiseAJourAuto::creer(Reglages reglages) {
  if (!est_https(reglages.flux)) return erreur("the update feed must be an https address");
  if (reglages.version_actuelle.empty()) return erreur("the running version is unknown");
  // The key is decoded here, so a malformed one fails at creation and not after a download.
  auto cle = lire_cle_publique_base64(reglages.cle_publique);
  if (!cle) return cle.erreur();
  return MiseAJourAuto(std::move(reglages), cle.valeur());
}

Resultat<std::optional<Offre>> MiseAJourAuto::verifier(Annulation* annulation) const {
  OptionsTransfert options;
  options.ouvrir_session = reglages_.ouvrir_session;
  options.autorites = reglages_.autorites;
  options.annulation = annulation;
  options.delai = reglages_.delai_verification;
  auto texte = recevoir_texte(reglages_.flux, options);
  if (!texte) return texte.erreur();
  return lire_flux(texte.valeur(), reglages_.cible, reglages_.version_actuelle);
}

Resultat<Paquet> MiseAJourAuto::telecharger(const Offre& offre, const Evenement& evenement,
                                            Annulation* annulation) const {
  // This address comes from the feed's content, not from the settings, so the check made at
  // creation does not cover it.
  if (!est_https(offre.url)) return erreur("the package address is not https: " + offre.url);
  // A signature that cannot even be read stops before the download.
  if (auto signature = lire_signature_base64(offre.signature); !signature)
    return signature.erreur();

  // Declared before the file, so it is destroyed after it: the handle is closed first, then the
  // directory is removed, on every return path from here on.
  auto dossier = DossierPrive::creer();
  if (!dossier) return dossier.erreur();
  auto fichier = FichierPrive::creer(dossier.valeur(), "paquet");
  if (!fichier) return fichier.erreur();

  OptionsTransfert options;
  options.autorites = reglages_.autorites;
  options.limite = reglages_.limite_paquet;
  options.annulation = annulation;
  options.delai = reglages_.delai_telechargement;
  options.ouvrir_session = reglages_.ouvrir_session;
  const auto recu =
      recevoir(offre.url, options,
               {[&](std::uint64_t longueur) {
                  evenement({{"event", "Started"}, {"data", {{"contentLength", longueur}}}});
                },
                [&](std::span<const std::uint8_t> morceau) -> Resultat<void> {
                  // Written before it is reported, so Progress counts only bytes already in the
                  // file: a 4096-byte chunk gives chunkLength 4096 once stored. A failed write is
                  // returned to the transfer and sends no event.
                  if (auto r = fichier.valeur().ecrire(morceau); !r) return r;
                  evenement({{"event", "Progress"}, {"data", {{"chunkLength", morceau.size()}}}});
                  return {};
                }});
  if (!recu) return recu.erreur();

  auto octets = fichier.valeur().relire();
  if (!octets) return octets.erreur();
  // The vector itself is moved through verification into the package, so nothing is read from disk
  // again between the check and the installation.
  auto paquet = authentifier(offre, std::move(octets).valeur());
  if (!paquet) return paquet.erreur();
  evenement({{"event", "Finished"}});
  return paquet;
}

Resultat<Paquet> MiseAJourAuto::authentifier(const Offre& offre,
                                             std::vector<std::uint8_t> octets) const {
  auto signature = lire_signature_base64(offre.signature);
  if (!signature) return signature.erreur();
  // The namespace must be spelled out, because the member function of the same name hides the free
  // one.
  if (auto r = majauto::verifier(cle_, signature.valeur(), octets); !r) return r.erreur();
  // The comment is compared only after its signature has been checked. The comparison ties the
  // bytes to this product, version and target: a correctly signed package for version 1.0 offered
  // as 2.0 is refused here.
  const auto attendu = commentaire_attendu(reglages_.produit, offre.version, reglages_.cible);
  if (signature.valeur().commentaire_fiable != attendu)
    return erreur("the package is signed for \"" + signature.valeur().commentaire_fiable +
                  "\", not for \"" + attendu + "\"");
  return Paquet{offre.version, std::move(octets)};
}

Resultat<Suite> MiseAJourAuto::installer(const Paquet& paquet,
                                         const std::filesystem::path& executable) const {
  return installer_paquet(paquet.octets, paquet.version, executable);
}

}  // namespace cadriciel::majauto
