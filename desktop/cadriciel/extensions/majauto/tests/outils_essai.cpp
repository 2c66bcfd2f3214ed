/*
 * Runs the minisign and openssl commands and a GIO socket listener, so that tests can use real
 * signatures and real TLS on the loopback address. The key, signature and certificate makers start
 * their tool through `executer`, leave files on disk and throw std::runtime_error with the tool's
 * output when it fails. The server accepts and answers on a thread of its own while the test
 * thread sets replies and reads counts; those two maps are shared under `verrou_`. Its
 * cancellation token is given to the accept, the handshake, the reads and the writes, so that the
 * destructor can interrupt them and join the thread.
 */
#include "outils_essai.hpp"

#include <glib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "glib/gobjet.hpp"

namespace essai {

// `arguments` needs at least the program's name, which is looked up in PATH. A program that cannot
// be started throws, while one that starts and fails is told by the result: 3 for an exit status
// of 3, -1 when a signal ended it.
int executer(const std::vector<std::string>& arguments, std::string* sortie) {
  std::vector<char*> argv;
  // The pointers borrow the strings of `arguments`, which outlive this synchronous call; the list
  // must end with a null pointer for GLib to find its end.
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint statut = 0;
  cadriciel::glib::ErreurG erreur;
  const bool lance =
      g_spawn_sync(nullptr, argv.data(), nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH),
                   nullptr, nullptr, &out, &err, &statut, erreur.sortie());
  // Both buffers get their owner before the throw below, so that this path too leaves them owned.
  const cadriciel::glib::TexteG texte_out(out), texte_err(err);
  if (!lance) throw std::runtime_error("cannot run " + arguments.front() + ": " + erreur.message());
  // Standard output comes first and the whole of standard error after it, whatever order the
  // program wrote them in.
  if (sortie) *sortie = std::string(out ? out : "") + (err ? err : "");
  // `statut` is the raw wait status, not the exit status: on Linux an exit status of 1 arrives as
  // 256, hence the macros.
  return g_spawn_check_wait_status(statut, nullptr)
             ? 0
             : (WIFEXITED(statut) ? WEXITSTATUS(statut) : -1);
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are, which matters for signed content.
std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu) {
  std::ofstream fichier(chemin, std::ios::binary | std::ios::trunc);
  fichier << contenu;
}

std::string base64(const std::string& octets) {
  const cadriciel::glib::TexteG texte(
      g_base64_encode(reinterpret_cast<const guchar*>(octets.data()), octets.size()));
  return texte.get();
}

DossierEssai::DossierEssai() {
  // GLib replaces the X's with characters that make a new name, so two instances get two
  // directories.
  const cadriciel::glib::TexteG chemin(g_dir_make_tmp("tarvane-essai-XXXXXX", nullptr));
  if (!chemin) throw std::runtime_error("cannot make a test directory");
  chemin_ = chemin.get();
}

DossierEssai::~DossierEssai() {
  // The overload with an error code does not throw for a file that cannot be removed; an exception
  // leaving a destructor would end the program.
  std::error_code ignore;
  std::filesystem::remove_all(chemin_, ignore);
}

// `-W` makes a key without a password, so that neither this call nor `signer` waits for one to be
// typed. `-f` overwrites, so a second call with the same `nom` and directory replaces the first
// pair.
PaireCles creer_cles(const std::filesystem::path& dossier, const std::string& nom) {
  PaireCles cles{dossier / (nom + ".pub"), dossier / (nom + ".key")};
  std::string sortie;
  if (executer(
          {"minisign", "-G", "-W", "-f", "-p", cles.publique.string(), "-s", cles.secrete.string()},
          &sortie) != 0)
    throw std::runtime_error("minisign -G failed: " + sortie);
  return cles;
}

// The signature is written beside the file, replacing the extension of nothing: "paquet.bin" gives
// "paquet.bin.minisig".
std::string signer(const PaireCles& cles, const std::filesystem::path& fichier,
                   const std::string& commentaire) {
  const auto signature = fichier.string() + ".minisig";
  std::string sortie;
  if (executer({"minisign", "-S", "-s", cles.secrete.string(), "-m", fichier.string(), "-t",
                commentaire, "-x", signature},
               &sortie) != 0)
    throw std::runtime_error("minisign -S failed: " + sortie);
  return lire_fichier(signature);
}

// Works in three steps that need each other's files: a self-signed authority, a request with the
// server's key, then the certificate the authority signs from that request. With `nom` "a" the
// results are a-ac.pem, a-serveur.pem and a-serveur.key; the authority's key, the request and the
// extensions stay in the directory too.
Certificats creer_certificats(const std::filesystem::path& dossier, const std::string& nom) {
  Certificats c{dossier / (nom + "-ac.pem"), dossier / (nom + "-serveur.pem"),
                dossier / (nom + "-serveur.key")};
  const auto cle_ac = dossier / (nom + "-ac.key");
  const auto demande = dossier / (nom + "-serveur.csr");
  const auto extensions = dossier / (nom + "-ext.cnf");
  ecrire_fichier(extensions,
                 "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                 "extendedKeyUsage=serverAuth\n");
  std::string sortie;
  // `sortie` is captured by reference and `executer` runs before this is called, so the message
  // holds the output of the step that has just failed.
  const auto verifier = [&](int statut, const char* etape) {
    if (statut != 0) throw std::runtime_error(std::string("openssl ") + etape + ": " + sortie);
  };
  // `-nodes` leaves the keys unencrypted, so that openssl and the server can load them without a
  // password.
  verifier(executer({"openssl",
                     "req",
                     "-x509",
                     "-newkey",
                     "ec",
                     "-pkeyopt",
                     "ec_paramgen_curve:prime256v1",
                     "-nodes",
                     "-keyout",
                     cle_ac.string(),
                     "-out",
                     c.autorite.string(),
                     "-days",
                     "2",
                     "-subj",
                     "/CN=Tarvane essai " + nom,
                     "-addext",
                     "basicConstraints=critical,CA:TRUE",
                     "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"},
                    &sortie),
           "CA");
  verifier(executer({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", c.cle.string(), "-out", demande.string(), "-subj",
                     "/CN=127.0.0.1"},
                    &sortie),
           "request");
  verifier(executer({"openssl", "x509", "-req", "-in", demande.string(), "-CA", c.autorite.string(),
                     "-CAkey", cle_ac.string(), "-CAcreateserial", "-out", c.certificat.string(),
                     "-days", "2", "-extfile", extensions.string()},
                    &sortie),
           "certificate");
  return c;
}

// The certificate must be in place before `ecouter` starts the thread, since `servir` chooses
// between TLS and plain http by whether `certificat_` is set.
ServeurHttps::ServeurHttps(const Certificats& certificats) {
  cadriciel::glib::ErreurG erreur_certificat;
  certificat_ = Objet<GTlsCertificate>::adopter(g_tls_certificate_new_from_files(
      certificats.certificat.c_str(), certificats.cle.c_str(), erreur_certificat.sortie()));
  if (!certificat_)
    throw std::runtime_error(std::string("test certificate: ") + erreur_certificat.message());
  ecouter();
}

ServeurHttps::ServeurHttps() = default;

std::unique_ptr<ServeurHttps> ServeurHttps::clair() {
  std::unique_ptr<ServeurHttps> serveur(new ServeurHttps());
  serveur->ecouter();
  return serveur;
}

// The thread starts last, once the listener, the token and the port are set. If listening fails,
// no thread exists yet; for `clair` the destructor then runs with a listener and a token but
// nothing to join.
void ServeurHttps::ecouter() {
  ecoute_ = Objet<GSocketListener>::adopter(g_socket_listener_new());
  annulation_ = Objet<GCancellable>::adopter(g_cancellable_new());
  const auto local =
      Objet<GInetAddress>::adopter(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  // Port 0 lets the system choose a free port, so that servers can run side by side; the chosen
  // one is read back from `effective`.
  const auto adresse = Objet<GSocketAddress>::adopter(g_inet_socket_address_new(local.get(), 0));
  GSocketAddress* effective = nullptr;
  cadriciel::glib::ErreurG erreur_ecoute;
  const bool ecoute = g_socket_listener_add_address(ecoute_.get(), adresse.get(),
                                                    G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                                    nullptr, &effective, erreur_ecoute.sortie());
  const auto adresse_effective = Objet<GSocketAddress>::adopter(effective);
  if (!ecoute) throw std::runtime_error(std::string("test server: ") + erreur_ecoute.message());
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
  fil_ = std::thread([this] { servir(); });
}

// Cancelling first wakes a blocked accept, read or write and stops a slow body between two steps.
// The join must come before the members are destroyed, because the thread uses them.
ServeurHttps::~ServeurHttps() {
  g_cancellable_cancel(annulation_.get());
  g_socket_listener_close(ecoute_.get());
  if (fil_.joinable()) fil_.join();
}

// Replaces an earlier reply for the same path. A request already being answered keeps the copy it
// took.
void ServeurHttps::definir(const std::string& chemin, Reponse reponse) {
  std::lock_guard verrou(verrou_);
  reponses_[chemin] = std::move(reponse);
}

std::string ServeurHttps::adresse(const std::string& chemin) const {
  return (certificat_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) +
         chemin;
}

// Counts requests whose first line was read, including those answered 404. A path never asked for
// gives 0 and adds no entry.
int ServeurHttps::requetes(const std::string& chemin) const {
  std::lock_guard verrou(verrou_);
  const auto n = comptes_.find(chemin);
  return n == comptes_.end() ? 0 : n->second;
}

void ServeurHttps::servir() {
  while (!g_cancellable_is_cancelled(annulation_.get())) {
    const auto connexion = Objet<GSocketConnection>::adopter(
        g_socket_listener_accept(ecoute_.get(), nullptr, annulation_.get(), nullptr));
    // A cancelled accept also gives null; going back to the loop's condition then ends the thread.
    if (!connexion) continue;
    if (!certificat_) {
      repondre(G_IO_STREAM(connexion.get()));
      g_io_stream_close(G_IO_STREAM(connexion.get()), nullptr, nullptr);
      continue;
    }
    const auto tls = Objet<GIOStream>::adopter(
        g_tls_server_connection_new(G_IO_STREAM(connexion.get()), certificat_.get(), nullptr));
    if (tls) {
      // A client that refuses the certificate ends here: `repondre` is not called, so nothing is
      // counted for it.
      if (g_tls_connection_handshake(G_TLS_CONNECTION(tls.get()), annulation_.get(), nullptr))
        repondre(tls.get());
      g_io_stream_close(tls.get(), nullptr, nullptr);
    }
    g_io_stream_close(G_IO_STREAM(connexion.get()), nullptr, nullptr);
  }
}

void ServeurHttps::repondre(GIOStream* flot) {
  GInputStream* entree = g_io_stream_get_input_stream(flot);
  GOutputStream* sortie = g_io_stream_get_output_stream(flot);
  std::string requete;
  char tampon[4096];
  // One read may bring part of the headers, so reading goes on until the blank line that ends
  // them, or until 65536 bytes have come.
  while (requete.find("\r\n\r\n") == std::string::npos && requete.size() < 65536) {
    const gssize lus =
        g_input_stream_read(entree, tampon, sizeof tampon, annulation_.get(), nullptr);
    if (lus <= 0) return;
    requete.append(tampon, static_cast<std::size_t>(lus));
  }
  // The path lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6, so two
  // characters from 4 give "/a". A query string stays part of the path, for the replies and the
  // counts alike.
  const auto debut = requete.find(' ');
  const auto fin = requete.find(' ', debut + 1);
  if (debut == std::string::npos || fin == std::string::npos) return;
  const auto chemin = requete.substr(debut + 1, fin - debut - 1);

  Reponse reponse{404, "absent", {}, std::nullopt, std::nullopt};
  {
    // The reply is copied out so that the lock is not held during a slow write. Counting comes
    // before sending, so a client that has its answer finds its request counted.
    std::lock_guard verrou(verrou_);
    ++comptes_[chemin];
    if (const auto r = reponses_.find(chemin); r != reponses_.end()) reponse = r->second;
  }
  std::string entetes = "HTTP/1.1 " + std::to_string(reponse.statut) + " Essai\r\n";
  // Announces the whole body even when it will be cut: with 10 bytes and `couper_apres` at 4, the
  // headers say 10 and 4 are sent.
  entetes += "Content-Length: " + std::to_string(reponse.corps.size()) + "\r\n";
  entetes += "Connection: close\r\n";
  for (const auto& [nom, valeur] : reponse.entetes) entetes += nom + ": " + valeur + "\r\n";
  entetes += "\r\n";
  const auto envoyes = std::min(reponse.corps.size(), reponse.couper_apres.value_or(SIZE_MAX));
  g_output_stream_write_all(sortie, entetes.data(), entetes.size(), nullptr, annulation_.get(),
                            nullptr);
  if (reponse.goutte_a_goutte) {
    // Pushes the headers out before the first wait, so that the client has the status and length
    // while the body trickles.
    g_output_stream_flush(sortie, annulation_.get(), nullptr);
    for (std::size_t i = 0; i < envoyes; ++i) {
      // Waits in short steps so that the server can stop in the middle.
      for (auto attente = *reponse.goutte_a_goutte; attente.count() > 0;
           attente -= std::chrono::milliseconds(10)) {
        // The wait is rounded up to steps of 10 ms: 25 ms takes three, 30 ms in all. It comes
        // before each byte, the first included.
        if (g_cancellable_is_cancelled(annulation_.get())) return;
        g_usleep(10000);
      }
      if (!g_output_stream_write_all(sortie, reponse.corps.data() + i, 1, nullptr,
                                     annulation_.get(), nullptr) ||
          !g_output_stream_flush(sortie, annulation_.get(), nullptr))
        return;
    }
    return;
  }
  g_output_stream_write_all(sortie, reponse.corps.data(), envoyes, nullptr, annulation_.get(),
                            nullptr);
  g_output_stream_flush(sortie, annulation_.get(), nullptr);
}

}  // namespace essai
