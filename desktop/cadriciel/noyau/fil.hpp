// Running one job on a thread of its own, with a given stack size, and waiting for it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "noyau/resultat.hpp"

namespace cadriciel {

inline constexpr std::size_t PILE_CONTEXTE = 8 * 1024 * 1024;

/// Starts a thread named `nom` with a stack of `pile` bytes, runs `travail` on it and waits
/// for it. Fails (with the system's error) when the thread cannot be created.
Resultat<void> executerSurFil(const std::string& nom, std::size_t pile,
                              std::function<void()> travail);

}  // namespace cadriciel
