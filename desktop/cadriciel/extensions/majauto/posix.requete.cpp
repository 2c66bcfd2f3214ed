/*
 * Sends GET requests through libsoup and gives each answer back as a status, a resolved redirect
 * address, an announced length and a body still to be read. `Session::ouvrir` configures a
 * SoupSession, `envoyer` sends a request and copies what it needs from the headers into an
 * exchange, and the caller then pulls the body with `lire` until it returns 0. The session's
 * single GCancellable is given to the send and to the body reads, so cancelling the Annulation
 * ends both with an error.
 */
#include <libsoup/soup.h>

#include "glib/gobjet.hpp"
#include "majauto/requete.hpp"

namespace cadriciel::majauto {
namespace {

class EchangeSoup final : public Echange {
 public:
  EchangeSoup(glib::ObjetG<SoupMessage> message, glib::ObjetG<GInputStream> flot,
              GCancellable* annulation)
      : message_(std::move(message)), flot_(std::move(flot)), annulation_(annulation) {}
  ~EchangeSoup() override { g_input_stream_close(flot_.get(), nullptr, nullptr); }

  Resultat<std::size_t> lire(std::span<std::uint8_t> tampon) override {
    glib::ErreurG cause;
    const gssize lus =
        g_input_stream_read(flot_.get(), tampon.data(), tampon.size(), annulation_, cause.sortie());
    // GIO returns -1 on failure, cancellation included, and 0 at the end of the body. The test has
    // to precede the cast, which would turn -1 into a huge size.
    if (lus < 0) return erreur(cause.message());
    return static_cast<std::size_t>(lus);
  }

 private:
  glib::ObjetG<SoupMessage> message_;
  glib::ObjetG<GInputStream> flot_;
  // Borrowed from the SessionSoup that made this exchange, so the session must outlive its
  // exchanges.
  GCancellable* annulation_;
};

class SessionSoup final : public Session {
 public:
  SessionSoup(glib::ObjetG<SoupSession> session, Annulation& annulation)
      : session_(std::move(session)),
        annulation_(glib::ObjetG<GCancellable>::adopter(g_cancellable_new())),
        veille_(annulation.surveiller([g = annulation_.get()] { g_cancellable_cancel(g); })) {}

  Resultat<std::unique_ptr<Echange>> envoyer(const std::string& adresse) override {
    auto message =
        glib::ObjetG<SoupMessage>::adopter(soup_message_new(SOUP_METHOD_GET, adresse.c_str()));
    if (!message) return erreur("invalid address");
    // Without this flag libsoup would follow redirects itself and the caller could not judge each
    // address before it is asked.
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    glib::ErreurG cause;
    auto flot = glib::ObjetG<GInputStream>::adopter(
        soup_session_send(session_.get(), message.get(), annulation_.get(), cause.sortie()));
    // A 302 or a 404 still yields a stream; null means that no answer came, for instance after a
    // TLS failure or a cancellation.
    if (!flot) return erreur(cause.message());

    auto* entetes = soup_message_get_response_headers(message.get());
    const int statut = static_cast<int>(soup_message_get_status(message.get()));
    std::optional<std::string> lieu;
    if (const char* texte = soup_message_headers_get_one(entetes, "Location")) {
      const glib::Possede<GUri, g_uri_unref> suivante(
          g_uri_parse_relative(soup_message_get_uri(message.get()), texte,
                               static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr));
      // An address that cannot be read is no address: the rules refuse the redirect.
      lieu = suivante ? glib::TexteG(g_uri_to_string(suivante.get())).get() : "";
    }
    // Stays empty for a chunked body or one that ends with the connection, so that 0 keeps meaning
    // an announced empty body.
    std::optional<std::uint64_t> longueur;
    if (soup_message_headers_get_encoding(entetes) == SOUP_ENCODING_CONTENT_LENGTH)
      longueur = static_cast<std::uint64_t>(soup_message_headers_get_content_length(entetes));

    auto echange =
        std::make_unique<EchangeSoup>(std::move(message), std::move(flot), annulation_.get());
    echange->statut = statut;
    echange->lieu = std::move(lieu);
    echange->longueur = longueur;
    return std::unique_ptr<Echange>(std::move(echange));
  }

 private:
  glib::ObjetG<SoupSession> session_;
  glib::ObjetG<GCancellable> annulation_;
  // The watch's callback holds a raw pointer to `annulation_`. Declared last, the watch is built
  // after the cancellable and destroyed before it.
  Annulation::Veille veille_;
};

}  // namespace

// The cancellable ends every wait, so `fin` needs no handling of its own.
Resultat<std::unique_ptr<Session>> Session::ouvrir(const std::string& autorites,
                                                   Annulation& annulation, Instant) {
  // Both limits are in seconds. `timeout` bounds a single wait on the socket, so a slow but steady
  // body can last longer.
  auto session = glib::ObjetG<SoupSession>::adopter(soup_session_new_with_options(
      "timeout", 60u, "idle-timeout", 60u, "user-agent", "Tarvane", nullptr));
  if (!autorites.empty()) {
    glib::ErreurG cause;
    const auto base = glib::ObjetG<GTlsDatabase>::adopter(
        g_tls_file_database_new(autorites.c_str(), cause.sortie()));
    if (!base)
      return erreur("cannot read the certificate authorities: " + std::string(cause.message()));
    // The session takes its own reference to the database, so `base` may go at the end of this
    // block. Without a path the system's authorities stay in use.
    soup_session_set_tls_database(session.get(), base.get());
  }
  return std::unique_ptr<Session>(std::make_unique<SessionSoup>(std::move(session), annulation));
}

}  // namespace cadriciel::majauto
