/*
 * Fills a buffer from getrandom, asking again for the remainder after a short or interrupted read.
 */
#include <sys/random.h>

#include "noyau/alea.hpp"

namespace cadriciel {

void octetsAleatoires(unsigned char* octets, std::size_t taille) {
  std::size_t lus = 0;
  while (lus < taille) {
    const auto n = getrandom(octets + lus, taille - lus, 0);
    if (n > 0) lus += static_cast<std::size_t>(n);
  }
}

}  // namespace cadriciel
