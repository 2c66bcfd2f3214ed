#include <windows.h>
// clang-format off
#include <bcrypt.h>
// clang-format on

#include <cstdio>
#include <cstdlib>

#include "noyau/alea.hpp"

namespace cadriciel {

void octetsAleatoires(unsigned char* octets, std::size_t taille) {
  // The system's generator does not fail on a valid call; a key that is not random would be
  // worse than stopping.
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, octets, static_cast<ULONG>(taille),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    std::fputs("the system's random source failed\n", stderr);
    std::abort();
  }
}

}  // namespace cadriciel
