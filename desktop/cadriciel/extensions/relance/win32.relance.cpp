/*
 * Finds the running program's path, whatever its length, and starts a program detached from this
 * one, with Windows' error text in a failed result.
 */
#include <windows.h>

#include "noyau/win32.texte.hpp"
#include "relance/relance.hpp"

namespace cadriciel::relance {

Resultat<std::filesystem::path> executable_courant() {
  std::wstring chemin(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, chemin.data(), static_cast<DWORD>(chemin.size()));
    if (n == 0) {
      return erreur("cannot find the running program: " + win32::texteErreur(GetLastError()));
    }
    // When the path does not fit, the call returns the buffer's size, so only a smaller n is a
    // whole path. A full 260-character buffer is doubled to 520 and the call repeated.
    if (n < chemin.size()) {
      chemin.resize(n);
      return std::filesystem::path(chemin);
    }
    chemin.resize(chemin.size() * 2);
  }
}

Resultat<void> demarrer_programme(const std::filesystem::path& executable) {
  // Exactly this file (no search path, no shell), its own quoted path as the command line.
  const std::wstring chemin = executable.wstring();
  // CreateProcessW may write to the command line, hence a modifiable string; the quotes keep a
  // path with spaces as one argument.
  std::wstring ligne = L"\"" + chemin + L"\"";
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  if (!CreateProcessW(chemin.c_str(), ligne.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS, nullptr, nullptr, &demarrage,
                      &processus)) {
    return erreur("cannot restart " + win32::etroit(chemin) + ": " +
                  win32::texteErreur(GetLastError()));
  }
  // The child outlives us.
  CloseHandle(processus.hThread);
  CloseHandle(processus.hProcess);
  return {};
}

}  // namespace cadriciel::relance
