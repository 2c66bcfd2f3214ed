/*
 * Downloads an https address in pieces under a size limit and a time limit, following redirects
 * itself. `recevoir` opens a session tied to an `Echeance`, sends one request per hop until a
 * reply is not a redirect, then hands the body to the caller's callbacks; `recevoir_texte` gathers
 * it into a string. Both the time limit and the caller's cancellation reach the platform's
 * requests through the single token that `Echeance` owns.
 */
#include "majauto/transfert.hpp"

#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "majauto/flux.hpp"
#include "majauto/requete.hpp"

namespace cadriciel::majauto {

namespace {

constexpr int REDIRECTIONS_MAX = 10;

// The time limit of one transfer: its own token, cancelled when the limit passes or when the
// caller's is. A watch thread waits for the limit; it ends with the transfer.
class Echeance {
 public:
  Echeance(std::chrono::milliseconds delai, Annulation* appelant)
      : fin_(std::chrono::steady_clock::now() + delai) {
    if (appelant) relais_.emplace(appelant->surveiller([this] { annulation_.annuler(); }));
    veilleur_ = std::thread([this] {
      std::unique_lock garde(verrou_);
      // The wait gives false only when the limit passes with the transfer unfinished. `verrou_` is
      // held while the token tells its watchers, so a watcher must not call `depassee`.
      if (!signal_.wait_until(garde, fin_, [this] { return terminee_; })) {
        depassee_ = true;
        annulation_.annuler();
      }
    });
  }
  Echeance(const Echeance&) = delete;
  Echeance& operator=(const Echeance&) = delete;
  ~Echeance() {
    {
      // Set under the lock, so that the watch thread cannot miss it between its check and its
      // wait. Without it the join would last until the time limit.
      std::lock_guard garde(verrou_);
      terminee_ = true;
    }
    signal_.notify_all();
    veilleur_.join();
    relais_.reset();
  }

  Annulation& annulation() { return annulation_; }
  Session::Instant fin() const { return fin_; }
  // Past the limit, whether or not the watch has woken yet: a wait the platform bounded by
  // the limit may fail first.
  bool depassee() const {
    std::lock_guard garde(verrou_);
    return depassee_ || std::chrono::steady_clock::now() >= fin_;
  }

 private:
  const Session::Instant fin_;
  Annulation annulation_;
  std::optional<Annulation::Veille> relais_;
  mutable std::mutex verrou_;
  std::condition_variable signal_;
  bool terminee_ = false;
  bool depassee_ = false;
  std::thread veilleur_;
};

bool redirection(int statut) {
  return statut == 301 || statut == 302 || statut == 303 || statut == 307 || statut == 308;
}

}  // namespace

// Pieces are handed over as they come, so an error may follow pieces already received: the caller
// must drop them unless this succeeds.
Resultat<void> recevoir(const std::string& adresse, const OptionsTransfert& options,
                        const Reception& reception) {
  if (!est_https(adresse)) return erreur("not an https address: " + adresse);

  Echeance echeance(options.delai, options.annulation);
  const auto trop_long = [&] {
    // A limit of 60000 reads "60 s" and one of 300 reads "300 ms".
    const auto ms = options.delai.count();
    return erreur("the transfer from " + adresse + " took longer than " +
                  (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
  };
  auto session = options.ouvrir_session(options.autorites, echeance.annulation(), echeance.fin());
  if (!session) return session.erreur();

  // Redirects are followed here, one hop at a time, so that each hop is checked: one that
  // leaves https stops the transfer before anything is asked of it.
  std::string courante = adresse;
  std::unique_ptr<Echange> echange;
  for (int sauts = 0;; ++sauts) {
    auto envoi = session.valeur()->envoyer(courante);
    if (!envoi) {
      // Asked first, because a request stopped by the limit fails like any other and would be
      // reported as an unreachable host.
      if (echeance.depassee()) return trop_long();
      return erreur("cannot reach " + courante + ": " + envoi.erreur().message);
    }
    echange = std::move(envoi).valeur();
    if (!redirection(echange->statut)) break;
    if (!echange->lieu) return erreur("a redirect without an address from " + courante);
    // `sauts` counts the hops already made: with 10 behind it, one more redirect is refused, while
    // a final reply at that point has left the loop above.
    if (sauts == REDIRECTIONS_MAX) return erreur("too many redirects from " + adresse);
    if (echange->lieu->empty()) return erreur("an invalid redirect from " + courante);
    // Used just as the session gives it, so it must be a whole address to pass the check.
    courante = *echange->lieu;
    if (!est_https(courante)) return erreur("the download left https: " + courante);
  }
  if (echange->statut != 200)
    return erreur("HTTP " + std::to_string(echange->statut) + " from " + courante);

  // No length and a length of 0 are treated alike: both turn off the comparisons with `annoncee`
  // below and leave the limit alone in force.
  const std::uint64_t annoncee = echange->longueur.value_or(0);
  if (annoncee > options.limite) return erreur("the download is too large: " + adresse);
  if (reception.debut) reception.debut(annoncee);

  std::array<std::uint8_t, 64 * 1024> tampon{};
  std::uint64_t recus = 0;
  while (true) {
    const auto lus = echange->lire(tampon);
    if (!lus) {
      if (echeance.depassee()) return trop_long();
      return erreur("the download was cut: " + lus.erreur().message);
    }
    if (lus.valeur() == 0) break;
    recus += lus.valeur();
    // Checked before the piece is handed over, so the callback does not get bytes beyond the limit
    // or the announced length.
    if (recus > options.limite || (annoncee > 0 && recus > annoncee))
      return erreur("the download is larger than announced: " + adresse);
    if (reception.morceau) {
      // An error from the callback stops the transfer and is returned unchanged.
      if (auto r = reception.morceau({tampon.data(), lus.valeur()}); !r) return r;
    }
  }
  // The body can end early without a read error; the count is what reveals it.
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
