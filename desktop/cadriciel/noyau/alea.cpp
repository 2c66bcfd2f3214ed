/*
 * Turns 32 random bytes into a 64-digit hexadecimal key, writing the high half of each byte first.
 */
#include "noyau/alea.hpp"

namespace cadriciel {

std::string cleAleatoire() {
  unsigned char octets[32];
  octetsAleatoires(octets, sizeof octets);
  static constexpr char HEXA[] = "0123456789abcdef";
  std::string cle;
  for (const auto o : octets) {
    cle.push_back(HEXA[o >> 4]);
    cle.push_back(HEXA[o & 15]);
  }
  return cle;
}

}  // namespace cadriciel
