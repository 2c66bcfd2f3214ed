// Keys from the system's random source.
#pragma once

#include <cstddef>
#include <string>

namespace cadriciel {

/// Fills `octets` from the system's random source (getrandom, BCryptGenRandom).
void octetsAleatoires(unsigned char* octets, std::size_t taille);

/// A fresh key: 32 random bytes as 64 lower-case hexadecimal digits.
std::string cleAleatoire();

}  // namespace cadriciel
