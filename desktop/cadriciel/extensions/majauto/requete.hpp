#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "majauto/annulation.hpp"
#include "noyau/resultat.hpp"

namespace cadriciel::majauto {

// One answer to a GET, its body still to read.
class Echange {
 public:
  virtual ~Echange() = default;
  int statut = 0;
  // The Location header resolved against the address asked, when there is one.
  std::optional<std::string> lieu;
  // The announced Content-Length, when the body has one.
  std::optional<std::uint64_t> longueur;
  // Reads the next bytes of the body into `tampon`; 0 at its end.
  virtual Resultat<std::size_t> lire(std::span<std::uint8_t> tampon) = 0;
};

// How this platform makes GET requests (posix.requete.cpp: libsoup; win32.requete.cpp:
// WinHTTP): certificates checked, against `autorites` (a PEM file) instead of the system's
// when it is given; no redirect followed; everything stops with an error once `annulation`
// is cancelled, which happens at `fin` at the latest (a platform whose waits cannot all be
// cancelled bounds them by it). The rules of a transfer are transfert.cpp's.
class Session {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  static Resultat<std::unique_ptr<Session>> ouvrir(const std::string& autorites,
                                                   Annulation& annulation, Instant fin);
  virtual ~Session() = default;
  virtual Resultat<std::unique_ptr<Echange>> envoyer(const std::string& adresse) = 0;
};

using OuvrirSession = std::function<Resultat<std::unique_ptr<Session>>(
    const std::string&, Annulation&, Session::Instant)>;

}  // namespace cadriciel::majauto
