/*
 * Delivers each command's answer at most once and numbers the messages of a channel. The first
 * call to reussir or echouer takes the delivery function, and later ones do nothing; a Reponse
 * destroyed or overwritten unanswered delivers "no answer".
 */
#include <atomic>
#include <mutex>

#include "pont/greffon.hpp"

namespace cadriciel::pont {

struct Reponse::Etat {
  std::mutex verrou;
  Livraison livraison;
  bool donnee = false;

  void livrer(bool ok, std::string corps) {
    Livraison l;
    {
      std::lock_guard garde(verrou);
      if (donnee) return;
      donnee = true;
      // Taken under the lock but called after it is released, so the function may query the same
      // reply without deadlock.
      l = std::move(livraison);
    }
    if (l) l(ok, std::move(corps));
  }
};

Reponse::Reponse(Livraison livraison) : etat_(std::make_shared<Etat>()) {
  etat_->livraison = std::move(livraison);
}
Reponse::Reponse(Reponse&&) noexcept = default;
Reponse& Reponse::operator=(Reponse&& autre) noexcept {
  if (this != &autre) {
    if (etat_) etat_->livrer(false, "no answer");
    etat_ = std::move(autre.etat_);
  }
  return *this;
}
Reponse::~Reponse() {
  if (etat_) etat_->livrer(false, "no answer");
}

void Reponse::reussir(const nlohmann::json& valeur) {
  if (!etat_) return;
  // Invalid UTF-8 in a text is replaced rather than thrown on.
  etat_->livrer(true, valeur.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Reponse::echouer(std::string_view message) {
  if (etat_) etat_->livrer(false, std::string(message));
}

bool Reponse::donnee() const {
  // A moved-from reply counts as answered, since its state now belongs to another.
  if (!etat_) return true;
  std::lock_guard garde(etat_->verrou);
  return etat_->donnee;
}

struct Canal::Etat {
  Transport transport;
  std::mutex verrou;
  std::uint64_t suivant = 0;
};

Canal::Canal(std::uint32_t id, Transport transport) : id_(id), etat_(std::make_shared<Etat>()) {
  etat_->transport = std::move(transport);
}

void Canal::envoyer(const nlohmann::json& message) const {
  auto texte = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::uint64_t index;
  {
    std::lock_guard garde(etat_->verrou);
    // The lock covers the numbering only: concurrent sends may reach the transport out of order,
    // and the index keeps their sequence.
    index = etat_->suivant++;
  }
  if (etat_->transport) etat_->transport(id_, index, std::move(texte));
}

}  // namespace cadriciel::pont
