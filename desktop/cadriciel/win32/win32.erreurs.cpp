// What the backend does with a system failure and with an exception in a window procedure.
#include <cstdio>

#include "win32/win32.prive.hpp"

namespace cadriciel::win32 {

Erreur erreurSysteme(std::string_view action) {
  const DWORD code = GetLastError();
  return erreur(std::string(action) + ": " + texteErreur(code));
}

void signalerException(const char* ou, const char* quoi) noexcept {
  std::fprintf(stderr, "%s: %s\n", ou, quoi);
  std::fflush(stderr);
}

}  // namespace cadriciel::win32
