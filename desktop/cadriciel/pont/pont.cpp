/*
 * Runs page requests against a table of named commands and holds what each page leaves behind.
 * traiter parses the body, compares the key, asks the access control, then finds the command and
 * calls it with an Appel, through which it reaches the channels and resources of its view; the
 * Reponse is moved into the command, which may answer later. Listeners, channels and resources are
 * filed by view id so that oublierPage can drop them together. These containers are used without a
 * lock, so calls on one Pont must not overlap across threads.
 */
#include "pont/pont.hpp"

#include <algorithm>

#include "pont/message.hpp"

namespace cadriciel::pont {
namespace {

/// Compares two keys in a time that does not depend on where they differ.
bool memeCle(std::string_view a, std::string_view b) {
  // Two empty keys do not match either, so a view that has no key yet recognises no caller. Only a
  // difference in length returns early.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char difference = 0;
  // Equal bytes XOR to 0 and the OR keeps a bit once it is set, so the result is 0 only if every
  // pair matched.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

Resultat<std::string> texteRequis(const nlohmann::json& args, const char* nom) {
  const auto it = args.find(nom);
  if (it == args.end() || !it->is_string())
    return erreur(std::string("missing text argument ") + nom);
  return it->get<std::string>();
}

Resultat<std::uint32_t> nombreRequis(const nlohmann::json& args, const char* nom) {
  const auto it = args.find(nom);
  // The parser stores non-negative integers as unsigned, so -1 and 1.5 are refused. The range is
  // compared in 64 bits before narrowing, otherwise 4294967296 would become 0.
  if (it == args.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() > UINT32_MAX) {
    return erreur(std::string("missing number argument ") + nom);
  }
  return it->get<std::uint32_t>();
}

}  // namespace

bool nomEvenementValide(std::string_view nom) {
  // The ranges are spelled out so that the locale has no say in what counts as a letter. The limit
  // is in bytes, and 256 is still accepted.
  return !nom.empty() && nom.size() <= 256 && std::all_of(nom.begin(), nom.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

// Files commands under the one plugin name it was made with. It refers to the bridge without
// owning it, so it must not outlive it.
class Pont::Registre final : public RegistreCommandes {
 public:
  Registre(Pont& pont, std::string greffon) : pont_(pont), greffon_(std::move(greffon)) {}
  Resultat<void> ajouter(std::string_view nom, Commande commande) override {
    const auto cle = "plugin:" + greffon_ + "|" + std::string(nom);
    if (!lireCle(cle)) return erreur("invalid command name " + cle);
    if (!commande) return erreur("command " + cle + " has no function");
    // emplace leaves an existing entry alone, so the first registration wins; the built-in
    // commands, added by the constructor, cannot be replaced.
    if (!pont_.commandes_.emplace(cle, std::move(commande)).second) {
      return erreur("command " + cle + " is already registered");
    }
    return {};
  }

 private:
  Pont& pont_;
  std::string greffon_;
};

// The context of one call, living on the stack of traiter and holding references. A command that
// answers later may keep its Reponse, but not this object.
class Pont::Appel final : public ContexteAppel {
 public:
  Appel(Pont& pont, Application& application, const Vue& vue, Appelant appelant)
      : pont_(pont), application_(application), vue_(vue), appelant_(std::move(appelant)) {}

  const Appelant& appelant() const override { return appelant_; }
  Application& application() override { return application_; }
  Resultat<Canal> canal(const nlohmann::json& valeur) override { return pont_.canal(vue_, valeur); }
  std::uint32_t ajouterRessource(std::shared_ptr<Ressource> ressource) override {
    // One counter numbers the resources of all views, but each is stored under its own view: a
    // number obtained by another page finds nothing in `ressource`.
    const auto rid = pont_.prochaineRessource_++;
    pont_.ressources_[vue_.id][rid] = std::move(ressource);
    return rid;
  }
  std::shared_ptr<Ressource> ressource(std::uint32_t rid) override {
    const auto vue = pont_.ressources_.find(vue_.id);
    if (vue == pont_.ressources_.end()) return nullptr;
    const auto it = vue->second.find(rid);
    return it == vue->second.end() ? nullptr : it->second;
  }
  const Vue& vue() const { return vue_; }

 private:
  Pont& pont_;
  Application& application_;
  const Vue& vue_;
  Appelant appelant_;
};

Pont::Pont(std::shared_ptr<const ControleAcces> acces) : acces_(std::move(acces)) {
  commandesIntegrees();
}

Pont::~Pont() = default;

std::unique_ptr<RegistreCommandes> Pont::registre(std::string greffon) {
  return std::make_unique<Registre>(*this, std::move(greffon));
}

Resultat<Canal> Pont::canal(const Vue& vue, const nlohmann::json& valeur) {
  auto id = lireCanal(valeur);
  if (!id) return id.erreur();
  const auto cle = std::pair{vue.id, id.valeur()};
  // Asking again for the same channel returns a copy sharing the first one's message counter; a
  // fresh Canal would number its messages from 0 again.
  if (const auto it = canaux_.find(cle); it != canaux_.end()) return it->second;
  Canal canal(id.valeur(), vue.transport);
  canaux_.emplace(cle, canal);
  return canal;
}

void Pont::traiter(Application& application, const Vue& vue, std::string_view origine,
                   std::string_view corps, Reponse reponse) {
  auto message = lireMessage(corps);
  if (!message) {
    reponse.echouer(message.erreur().message);
    return;
  }
  // A wrong key does not end the request here: the result of the comparison becomes part of the
  // caller that the access control judges.
  Appelant appelant{vue.fenetre, std::string(origine), memeCle(message.valeur().cle, vue.cle)};
  const auto& commande = message.valeur().commande;
  // Without an access control, every command is refused. The decision comes before the lookup, so
  // a refused caller does not learn whether the command exists.
  const auto decision = acces_ ? acces_->verifier(commande, appelant)
                               : Decision::refuser(motifRefus(commande, appelant));
  if (!decision.autorisee()) {
    reponse.echouer(decision.motif().empty() ? motifRefus(commande, appelant) : decision.motif());
    return;
  }
  const auto it = commandes_.find(commande);
  if (it == commandes_.end()) {
    reponse.echouer(commande + " is not supported");
    return;
  }
  Appel appel(*this, application, vue, std::move(appelant));
  // Copy: a command may register others (a plugin added from a command).
  const auto fonction = it->second;
  try {
    fonction(appel, message.valeur().args, std::move(reponse));
  } catch (const std::exception& e) {
    // The reply was moved into the command: it answers "no answer" if the command dropped it.
    (void)e;
  }
}

Resultat<void> Pont::emettre(std::string_view evenement, const nlohmann::json& charge,
                             std::optional<std::string_view> cible) {
  if (!nomEvenementValide(evenement)) return erreur("invalid event name");
  for (const auto& e : ecouteurs_) {
    if (e.evenement != evenement) continue;
    // A listener with no target of its own differs from any text, so it passes only by its window.
    // Without `cible`, the listener's own target is not looked at.
    if (cible && e.fenetre != *cible && e.cible != *cible) continue;
    e.canal.envoyer({{"event", evenement}, {"payload", charge}, {"id", e.id}});
  }
  return {};
}

void Pont::oublierPage(std::uint32_t vue) {
  // Listeners hold copies of their channels, so erasing the channels alone would not stop the
  // events. The id counters are not reset, so a number kept from the old page does not name
  // something of the new one.
  std::erase_if(ecouteurs_, [vue](const Ecouteur& e) { return e.vue == vue; });
  std::erase_if(canaux_, [vue](const auto& c) { return c.first.first == vue; });
  ressources_.erase(vue);
}

void Pont::commandesIntegrees() {
  auto ajouter = [this](std::string cle, Commande commande) {
    commandes_.emplace(std::move(cle), std::move(commande));
  };

  ajouter("plugin:event|listen",
          [this](ContexteAppel& contexte, const nlohmann::json& args, Reponse reponse) {
            // The cast holds because traiter passes an Appel to the commands it runs; it gives
            // access to vue().
            auto& appel = static_cast<Appel&>(contexte);
            auto evenement = texteRequis(args, "evenement");
            if (!evenement || !nomEvenementValide(evenement.valeur())) {
              reponse.echouer("plugin:event|listen: invalid event name");
              return;
            }
            std::optional<std::string> cible;
            if (const auto c = args.find("cible"); c != args.end() && !c->is_null()) {
              if (!c->is_string()) {
                reponse.echouer("plugin:event|listen: target is not a text");
                return;
              }
              cible = c->get<std::string>();
            }
            // The channel is the last thing that can fail: the id is taken and the listener stored
            // only after it, so a refused request adds no listener.
            const auto champ = args.find("canal");
            auto canal = champ == args.end() ? Resultat<Canal>(erreur("expected a channel"))
                                             : appel.canal(*champ);
            if (!canal) {
              reponse.echouer("plugin:event|listen: " + canal.erreur().message);
              return;
            }
            const auto id = prochainEcouteur_++;
            ecouteurs_.push_back({id, evenement.valeur(), cible, appel.vue().id,
                                  appel.vue().fenetre, canal.valeur()});
            reponse.reussir(id);
          });

  ajouter("plugin:event|unlisten",
          [this](ContexteAppel& contexte, const nlohmann::json& args, Reponse reponse) {
            auto& appel = static_cast<Appel&>(contexte);
            auto id = nombreRequis(args, "id");
            if (!id) {
              reponse.echouer("plugin:event|unlisten: " + id.erreur().message);
              return;
            }
            const auto vue = appel.vue().id;
            // The view must match as well as the id, so a page removes only its own listeners. An
            // unknown id still succeeds, which lets the page repeat the request.
            std::erase_if(ecouteurs_,
                          [&](const Ecouteur& e) { return e.id == id.valeur() && e.vue == vue; });
            reponse.reussir();
          });

  // Builds both emit commands from one body. The inner function captures the flag by value because
  // it outlives this call.
  const auto emission = [this](bool versCible) {
    return [this, versCible](ContexteAppel&, const nlohmann::json& args, Reponse reponse) {
      const char* cle = versCible ? "plugin:event|emit_to" : "plugin:event|emit";
      auto evenement = texteRequis(args, "evenement");
      if (!evenement || !nomEvenementValide(evenement.valeur())) {
        reponse.echouer(std::string(cle) + ": invalid event name");
        return;
      }
      std::optional<std::string> cible;
      if (versCible) {
        auto c = texteRequis(args, "cible");
        if (!c) {
          reponse.echouer(std::string(cle) + ": " + c.erreur().message);
          return;
        }
        cible = c.valeur();
      }
      // A missing payload is sent as JSON null. Being a constant object, it lets the conditional
      // below yield a reference rather than copy the payload.
      static const nlohmann::json RIEN;
      const auto charge = args.find("charge");
      auto fait = emettre(evenement.valeur(), charge == args.end() ? RIEN : *charge,
                          cible ? std::optional<std::string_view>(*cible) : std::nullopt);
      if (!fait) {
        reponse.echouer(std::string(cle) + ": " + fait.erreur().message);
        return;
      }
      reponse.reussir();
    };
  };
  ajouter("plugin:event|emit", emission(false));
  ajouter("plugin:event|emit_to", emission(true));

  ajouter("plugin:resources|close", [this](ContexteAppel& contexte, const nlohmann::json& args,
                                           Reponse reponse) {
    auto& appel = static_cast<Appel&>(contexte);
    auto rid = nombreRequis(args, "rid");
    if (!rid) {
      reponse.echouer("plugin:resources|close: " + rid.erreur().message);
      return;
    }
    auto vue = ressources_.find(appel.vue().id);
    // Only the caller's own resources are searched, and a second close of the same number fails
    // because erase then removes nothing.
    if (vue == ressources_.end() || vue->second.erase(rid.valeur()) == 0) {
      reponse.echouer("plugin:resources|close: unknown resource " + std::to_string(rid.valeur()));
      return;
    }
    reponse.reussir();
  });
}

}  // namespace cadriciel::pont
