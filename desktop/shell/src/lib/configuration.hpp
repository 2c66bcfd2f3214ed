// The configuration compiled into the program.
#pragma once

#include <string_view>

#include "app/contexte.hpp"
#include "noyau/resultat.hpp"

namespace tarvane {

inline constexpr std::string_view POLITIQUE_SECURITE =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost https: wss: "
    "http://localhost:* ws://localhost:* http://127.0.0.1:* ws://127.0.0.1:*";

inline constexpr std::string_view ADRESSE_DEVELOPPEMENT = "http://localhost:5173/";

/// The compiled-in context routine: configuration, permission checker, embedded files and
/// icon. Run once, on the start-up thread.
cadriciel::Resultat<cadriciel::Contexte> contexteCompile();

}  // namespace tarvane
