#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "majauto/annulation.hpp"
#include "majauto/flux.hpp"
#include "majauto/installation.hpp"
#include "majauto/minisign.hpp"
#include "majauto/requete.hpp"
#include "noyau/resultat.hpp"

namespace cadriciel::majauto {

struct Reglages {
  std::string flux;          // the one https feed address
  std::string cle_publique;  // Base64 of the minisign public key file
  std::string version_actuelle;
  std::string produit = "tarvane";
  std::string cible = std::string(cible_plateforme());
  std::string autorites;  // PEM certificate authorities trusted instead of the system's (tests)
  std::uint64_t limite_paquet = std::uint64_t{512} << 20;
  // Time limits of one whole check (the feed) and one whole package download.
  std::chrono::milliseconds delai_verification = std::chrono::minutes(1);
  std::chrono::milliseconds delai_telechargement = std::chrono::minutes(15);
  // How requests are made: the platform's own, or a stand-in (tests).
  OuvrirSession ouvrir_session = Session::ouvrir;

  // From the plugin's settings tree: {"endpoints": [...], "pubkey": "...", "windows": {...}}.
  static Resultat<Reglages> depuis_json(const nlohmann::json& arbre, std::string version_actuelle);
};

// Bytes whose signature and trusted comment were checked, ready to install.
struct Paquet {
  std::string version;
  std::vector<std::uint8_t> octets;
};

// Download events as the page's channel receives them.
using Evenement = std::function<void(const nlohmann::json& evenement)>;

// The self-update: checks the feed, downloads and verifies a package, replaces the program.
class MiseAJourAuto {
 public:
  static Resultat<MiseAJourAuto> creer(Reglages reglages);

  // Nothing when the feed offers no newer version.
  Resultat<std::optional<Offre>> verifier(Annulation* annulation = nullptr) const;

  // Downloads into a private temporary directory, reporting Started, Progress and Finished,
  // then verifies the bytes against the key and the trusted comment. The bytes returned are
  // the ones verified.
  Resultat<Paquet> telecharger(const Offre& offre, const Evenement& evenement,
                               Annulation* annulation = nullptr) const;

  // Installs exactly the verified bytes, the platform's way (installer_paquet).
  Resultat<Suite> installer(const Paquet& paquet, const std::filesystem::path& executable) const;

  const Reglages& reglages() const { return reglages_; }

 private:
  // Checks `octets` against the key, and the trusted comment against the offer.
  Resultat<Paquet> authentifier(const Offre& offre, std::vector<std::uint8_t> octets) const;

  MiseAJourAuto(Reglages reglages, ClePublique cle) : reglages_(std::move(reglages)), cle_(cle) {}
  Reglages reglages_;
  ClePublique cle_;
};

}  // namespace cadriciel::majauto
