// A stand-in for the platform's requests: fixed answers by address, and the addresses asked
// in order, so that the transfer's rules run the same on every platform.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "majauto/requete.hpp"

namespace essai {

// The defaults give a plain 200 whose announced length is that of its body. The constructor is not
// explicit, so that tests can write a reply as a list in braces.
struct ReponseFausse {
  ReponseFausse(int statut_ = 200, std::string corps_ = {}, std::optional<std::string> lieu_ = {},
                std::optional<std::uint64_t> longueur_ = {}, bool sans_longueur_ = false,
                bool bloquer_ = false)
      : statut(statut_),
        corps(std::move(corps_)),
        lieu(std::move(lieu_)),
        longueur(longueur_),
        sans_longueur(sans_longueur_),
        bloquer(bloquer_) {}
  int statut;
  std::string corps;
  std::optional<std::string> lieu;
  // The announced length; by default the body's, none with `sans_longueur`.
  std::optional<std::uint64_t> longueur;
  bool sans_longueur;
  // The body never comes: reading waits until the transfer is cancelled.
  bool bloquer;
};

// Hands out sessions that share its state, so that a test can change the replies and read the
// requests between transfers.
class ServeurFaux {
 public:
  void definir(const std::string& adresse, ReponseFausse reponse) {
    std::lock_guard garde(etat_->verrou);
    etat_->reponses[adresse] = std::move(reponse);
  }
  std::vector<std::string> demandes() const {
    std::lock_guard garde(etat_->verrou);
    return etat_->demandes;
  }
  cadriciel::majauto::OuvrirSession ouvrir() const {
    // The state is captured by shared pointer, so a session does not depend on this object's life.
    // The authorities and the deadline are ignored: a blocked read ends through the token alone.
    return [etat = etat_](const std::string&, cadriciel::majauto::Annulation& annulation,
                          cadriciel::majauto::Session::Instant)
               -> cadriciel::Resultat<std::unique_ptr<cadriciel::majauto::Session>> {
      return std::unique_ptr<cadriciel::majauto::Session>(
          std::make_unique<SessionFausse>(etat, annulation));
    };
  }

 private:
  struct Etat {
    std::mutex verrou;
    std::map<std::string, ReponseFausse> reponses;
    std::vector<std::string> demandes;
  };

  class EchangeFaux final : public cadriciel::majauto::Echange {
   public:
    // The watcher may run on another thread, that of the deadline or of the caller, so the flag is
    // set under the lock that `lire` waits with.
    EchangeFaux(ReponseFausse reponse, cadriciel::majauto::Annulation& annulation)
        : reponse_(std::move(reponse)), veille_(annulation.surveiller([this] {
            std::lock_guard garde(verrou_);
            annulee_ = true;
            signal_.notify_all();
          })) {}
    cadriciel::Resultat<std::size_t> lire(std::span<std::uint8_t> tampon) override {
      std::unique_lock garde(verrou_);
      // The condition is checked before waiting, so a cancellation that came earlier is not
      // missed.
      if (reponse_.bloquer) signal_.wait(garde, [this] { return annulee_; });
      if (annulee_) return cadriciel::erreur("cancelled");
      // `lu_` stops at the body's size, so the read after the last byte gives 0, which `recevoir`
      // takes as the end.
      const auto n = std::min(tampon.size(), reponse_.corps.size() - lu_);
      std::copy_n(reponse_.corps.begin() + static_cast<std::ptrdiff_t>(lu_), n, tampon.begin());
      lu_ += n;
      return n;
    }

   private:
    ReponseFausse reponse_;
    std::size_t lu_ = 0;
    std::mutex verrou_;
    std::condition_variable signal_;
    bool annulee_ = false;
    // Declared last on purpose of order: it is built after the lock, the signal and the flag its
    // callback uses, which may be called at once, and it is destroyed before them.
    cadriciel::majauto::Annulation::Veille veille_;
  };

  class SessionFausse final : public cadriciel::majauto::Session {
   public:
    SessionFausse(std::shared_ptr<Etat> etat, cadriciel::majauto::Annulation& annulation)
        : etat_(std::move(etat)), annulation_(annulation) {}
    cadriciel::Resultat<std::unique_ptr<cadriciel::majauto::Echange>> envoyer(
        const std::string& adresse) override {
      ReponseFausse reponse;
      {
        std::lock_guard garde(etat_->verrou);
        // Recorded before the lookup, so an address without a reply is listed as well.
        etat_->demandes.push_back(adresse);
        const auto r = etat_->reponses.find(adresse);
        // An address without a reply acts as an unreachable host, not as a 404.
        if (r == etat_->reponses.end()) return cadriciel::erreur("connection refused");
        reponse = r->second;
      }
      auto echange = std::make_unique<EchangeFaux>(reponse, annulation_);
      echange->statut = reponse.statut;
      echange->lieu = reponse.lieu;
      // A body of 4 bytes announces 4, or 10 if `longueur` says so; with `sans_longueur` nothing
      // is set, even if `longueur` is given.
      if (!reponse.sans_longueur)
        echange->longueur = reponse.longueur.value_or(reponse.corps.size());
      return std::unique_ptr<cadriciel::majauto::Echange>(std::move(echange));
    }

   private:
    std::shared_ptr<Etat> etat_;
    // Held by reference: the token must outlive the session and its exchanges.
    cadriciel::majauto::Annulation& annulation_;
  };

  std::shared_ptr<Etat> etat_ = std::make_shared<Etat>();
};

}  // namespace essai
