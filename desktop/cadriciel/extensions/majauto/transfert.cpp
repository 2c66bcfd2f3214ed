#include "majauto/transfert.hpp"

#include <libsoup/soup.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "glib/gobjet.hpp"
#include "majauto/flux.hpp"

namespace cadriciel::majauto {

namespace {

constexpr int REDIRECTIONS_MAX = 10;

// The time limit of one transfer: its own cancellable, cancelled when the limit passes or
// when the caller's is. A watch thread waits for the limit; it ends with the transfer.
class Echeance {
 public:
  Echeance(std::chrono::milliseconds delai, GCancellable* appelant)
      : annulation_(glib::ObjetG<GCancellable>::adopter(g_cancellable_new())),
        appelant_(glib::ObjetG<GCancellable>::partager(appelant)) {
    if (appelant_)
      lien_ = g_cancellable_connect(appelant_.get(), G_CALLBACK(relayer_cb), annulation_.get(),
                                    nullptr);
    veilleur_ = std::thread([this, fin = std::chrono::steady_clock::now() + delai] {
      std::unique_lock garde(verrou_);
      if (!signal_.wait_until(garde, fin, [this] { return terminee_; })) {
        depassee_ = true;
        g_cancellable_cancel(annulation_.get());
      }
    });
  }
  Echeance(const Echeance&) = delete;
  Echeance& operator=(const Echeance&) = delete;
  ~Echeance() {
    {
      std::lock_guard garde(verrou_);
      terminee_ = true;
    }
    signal_.notify_all();
    veilleur_.join();
    if (appelant_) g_cancellable_disconnect(appelant_.get(), lien_);
  }

  GCancellable* annulation() const { return annulation_.get(); }
  bool depassee() const {
    std::lock_guard garde(verrou_);
    return depassee_;
  }

 private:
  static void relayer_cb(GCancellable*, gpointer propre) {
    g_cancellable_cancel(G_CANCELLABLE(propre));
  }

  glib::ObjetG<GCancellable> annulation_;
  glib::ObjetG<GCancellable> appelant_;
  gulong lien_ = 0;
  mutable std::mutex verrou_;
  std::condition_variable signal_;
  bool terminee_ = false;
  bool depassee_ = false;
  std::thread veilleur_;
};

bool redirection(guint statut) {
  return statut == 301 || statut == 302 || statut == 303 || statut == 307 || statut == 308;
}

}  // namespace

Resultat<void> recevoir(const std::string& adresse, const OptionsTransfert& options,
                        const Reception& reception) {
  if (!est_https(adresse)) return erreur("not an https address: " + adresse);

  const auto session = glib::ObjetG<SoupSession>::adopter(soup_session_new_with_options(
      "timeout", 60u, "idle-timeout", 60u, "user-agent", "Tarvane", nullptr));
  if (!options.autorites.empty()) {
    glib::ErreurG erreur_autorites;
    const auto autorites = glib::ObjetG<GTlsDatabase>::adopter(
        g_tls_file_database_new(options.autorites.c_str(), erreur_autorites.sortie()));
    if (!autorites)
      return erreur("cannot read the certificate authorities: " +
                    std::string(erreur_autorites.message()));
    soup_session_set_tls_database(session.get(), autorites.get());
  }

  const Echeance echeance(options.delai, options.annulation);
  const auto trop_long = [&] {
    const auto ms = options.delai.count();
    return erreur("the transfer from " + adresse + " took longer than " +
                  (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
  };

  // Redirects are followed here, one hop at a time, so that each hop is checked: one that
  // leaves https stops the transfer before anything is asked of it.
  std::string courante = adresse;
  glib::ObjetG<SoupMessage> message;
  glib::ObjetG<GInputStream> flot;
  for (int sauts = 0;; ++sauts) {
    message =
        glib::ObjetG<SoupMessage>::adopter(soup_message_new(SOUP_METHOD_GET, courante.c_str()));
    if (!message) return erreur("invalid address: " + courante);
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    glib::ErreurG erreur_envoi;
    flot = glib::ObjetG<GInputStream>::adopter(soup_session_send(
        session.get(), message.get(), echeance.annulation(), erreur_envoi.sortie()));
    if (!flot) {
      if (echeance.depassee()) return trop_long();
      return erreur("cannot reach " + courante + ": " + erreur_envoi.message());
    }
    if (!redirection(soup_message_get_status(message.get()))) break;
    const char* lieu =
        soup_message_headers_get_one(soup_message_get_response_headers(message.get()), "Location");
    if (lieu == nullptr) return erreur("a redirect without an address from " + courante);
    if (sauts == REDIRECTIONS_MAX) return erreur("too many redirects from " + adresse);
    const glib::Possede<GUri, g_uri_unref> suivante(
        g_uri_parse_relative(soup_message_get_uri(message.get()), lieu,
                             static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr));
    if (!suivante) return erreur("an invalid redirect from " + courante);
    courante = glib::TexteG(g_uri_to_string(suivante.get())).get();
    if (!est_https(courante)) return erreur("the download left https: " + courante);
    g_input_stream_close(flot.get(), nullptr, nullptr);
  }
  const auto statut = soup_message_get_status(message.get());
  if (statut != SOUP_STATUS_OK)
    return erreur("HTTP " + std::to_string(statut) + " from " + courante);

  auto* entetes = soup_message_get_response_headers(message.get());
  std::uint64_t annoncee = 0;
  if (soup_message_headers_get_encoding(entetes) == SOUP_ENCODING_CONTENT_LENGTH)
    annoncee = static_cast<std::uint64_t>(soup_message_headers_get_content_length(entetes));
  if (annoncee > options.limite) return erreur("the download is too large: " + adresse);
  if (reception.debut) reception.debut(annoncee);

  std::array<std::uint8_t, 64 * 1024> tampon{};
  std::uint64_t recus = 0;
  while (true) {
    glib::ErreurG erreur_lecture;
    const gssize lus = g_input_stream_read(flot.get(), tampon.data(), tampon.size(),
                                           echeance.annulation(), erreur_lecture.sortie());
    if (lus < 0) {
      if (echeance.depassee()) return trop_long();
      return erreur("the download was cut: " + std::string(erreur_lecture.message()));
    }
    if (lus == 0) break;
    recus += static_cast<std::uint64_t>(lus);
    if (recus > options.limite || (annoncee > 0 && recus > annoncee))
      return erreur("the download is larger than announced: " + adresse);
    if (reception.morceau) {
      if (auto r = reception.morceau({tampon.data(), static_cast<std::size_t>(lus)}); !r) return r;
    }
  }
  if (annoncee > 0 && recus != annoncee) return erreur("the download was cut: " + adresse);
  return {};
}

Resultat<std::string> recevoir_texte(const std::string& adresse, const OptionsTransfert& options) {
  std::string texte;
  auto r = recevoir(adresse, options,
                    {nullptr, [&](std::span<const std::uint8_t> morceau) -> Resultat<void> {
                       texte.append(morceau.begin(), morceau.end());
                       return {};
                     }});
  if (!r) return r.erreur();
  return texte;
}

}  // namespace cadriciel::majauto
