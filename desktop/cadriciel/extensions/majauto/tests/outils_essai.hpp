// Test helpers: key pairs and signatures made by minisign, a certificate authority and a
// server certificate made by openssl, and a small https server.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "glib/gobjet.hpp"

namespace essai {

// Runs a program (no shell) and answers its exit status; its output goes to `sortie`.
int executer(const std::vector<std::string>& arguments, std::string* sortie = nullptr);

std::string lire_fichier(const std::filesystem::path& chemin);
void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu);
std::string base64(const std::string& octets);

// A directory of its own under the system's temporary directory, removed at the end.
class DossierEssai {
 public:
  DossierEssai();
  ~DossierEssai();
  DossierEssai(const DossierEssai&) = delete;
  DossierEssai& operator=(const DossierEssai&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(const std::string& nom) const { return chemin_ / nom; }

 private:
  std::filesystem::path chemin_;
};

// A minisign key pair made with `minisign -G -W`.
struct PaireCles {
  std::filesystem::path publique;
  std::filesystem::path secrete;
  std::string publique_base64() const { return base64(lire_fichier(publique)); }
};
PaireCles creer_cles(const std::filesystem::path& dossier, const std::string& nom);

// Signs `fichier` with `commentaire` as trusted comment; answers the .minisig file's text.
std::string signer(const PaireCles& cles, const std::filesystem::path& fichier,
                   const std::string& commentaire);

// A certificate authority and a certificate for 127.0.0.1 it issued.
struct Certificats {
  std::filesystem::path autorite;  // PEM of the authority, for the client to trust
  std::filesystem::path certificat;
  std::filesystem::path cle;
};
Certificats creer_certificats(const std::filesystem::path& dossier, const std::string& nom);

// An https server on 127.0.0.1 answering fixed replies by path, one connection at a time;
// or, made with `clair`, the same server over plain http.
class ServeurHttps {
 public:
  struct Reponse {
    Reponse(int statut_ = 200, std::string corps_ = {},
            std::vector<std::pair<std::string, std::string>> entetes_ = {},
            std::optional<std::size_t> couper_apres_ = {},
            std::optional<std::chrono::milliseconds> goutte_a_goutte_ = {})
        : statut(statut_),
          corps(std::move(corps_)),
          entetes(std::move(entetes_)),
          couper_apres(couper_apres_),
          goutte_a_goutte(goutte_a_goutte_) {}
    int statut;
    std::string corps;
    std::vector<std::pair<std::string, std::string>> entetes;
    // Sends only this many bytes of the body (announcing the whole length), then closes.
    std::optional<std::size_t> couper_apres;
    // Sends the body one byte at a time, this long apart.
    std::optional<std::chrono::milliseconds> goutte_a_goutte;
  };

  explicit ServeurHttps(const Certificats& certificats);
  static std::unique_ptr<ServeurHttps> clair();
  ~ServeurHttps();
  ServeurHttps(const ServeurHttps&) = delete;
  ServeurHttps& operator=(const ServeurHttps&) = delete;

  void definir(const std::string& chemin, Reponse reponse);
  // The address of `chemin` on this server ("https://127.0.0.1:<port>…" or "http://…").
  std::string adresse(const std::string& chemin) const;
  int port() const { return port_; }
  int requetes(const std::string& chemin) const;

 private:
  ServeurHttps();
  void ecouter();
  void servir();
  void repondre(GIOStream* flot);

  template <typename T>
  using Objet = cadriciel::glib::ObjetG<T>;

  Objet<GTlsCertificate> certificat_;
  Objet<GSocketListener> ecoute_;
  Objet<GCancellable> annulation_;
  int port_ = 0;
  mutable std::mutex verrou_;
  std::map<std::string, Reponse> reponses_;
  std::map<std::string, int> comptes_;
  std::thread fil_;
};

}  // namespace essai
