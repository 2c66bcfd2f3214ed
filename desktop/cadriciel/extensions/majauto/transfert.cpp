#include "majauto/transfert.hpp"

#include <libsoup/soup.h>

#include <array>

#include "glib/gobjet.hpp"
#include "majauto/flux.hpp"

namespace cadriciel::majauto {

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

  const auto message =
      glib::ObjetG<SoupMessage>::adopter(soup_message_new(SOUP_METHOD_GET, adresse.c_str()));
  if (!message) return erreur("invalid address: " + adresse);
  glib::ErreurG erreur_envoi;
  const auto flot = glib::ObjetG<GInputStream>::adopter(
      soup_session_send(session.get(), message.get(), options.annulation, erreur_envoi.sortie()));
  if (!flot) return erreur("cannot reach " + adresse + ": " + erreur_envoi.message());

  // Redirects are followed, but only to https.
  GUri* finale = soup_message_get_uri(message.get());
  if (finale == nullptr || g_strcmp0(g_uri_get_scheme(finale), "https") != 0)
    return erreur("the download left https: " + adresse);
  const auto statut = soup_message_get_status(message.get());
  if (statut != SOUP_STATUS_OK)
    return erreur("HTTP " + std::to_string(statut) + " from " + adresse);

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
                                           options.annulation, erreur_lecture.sortie());
    if (lus < 0) return erreur("the download was cut: " + std::string(erreur_lecture.message()));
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
