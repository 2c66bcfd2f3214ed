#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "majauto/annulation.hpp"
#include "majauto/requete.hpp"
#include "noyau/resultat.hpp"

namespace cadriciel::majauto {

struct OptionsTransfert {
  // Certificate authorities (PEM file) trusted instead of the system's. Empty: the system's.
  std::string autorites;
  // Largest body accepted, in bytes.
  std::uint64_t limite = 1u << 20;
  // Cancels the transfer from another thread. May be null.
  Annulation* annulation = nullptr;
  // The whole transfer, redirects and every read included, must end within this time.
  std::chrono::milliseconds delai = std::chrono::minutes(1);
  // How requests are made.
  OuvrirSession ouvrir_session = Session::ouvrir;
};

struct Reception {
  // Called once before the body, with its announced length (0 when unknown).
  std::function<void(std::uint64_t longueur)> debut;
  // Called for each chunk; an error stops the transfer.
  std::function<Resultat<void>(std::span<const std::uint8_t> morceau)> morceau;
};

// GETs an https address (certificates verified; every redirect hop must stay on https,
// at most 10 of them) and hands its body over chunk by chunk. Fails on a status other than
// 200, a body longer than the limit or shorter than announced, a transfer that outlasts its
// time limit, and any network or TLS error.
Resultat<void> recevoir(const std::string& adresse, const OptionsTransfert& options,
                        const Reception& reception);

// The whole body as text (for the feed).
Resultat<std::string> recevoir_texte(const std::string& adresse, const OptionsTransfert& options);

}  // namespace cadriciel::majauto
