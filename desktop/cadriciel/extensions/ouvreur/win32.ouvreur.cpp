#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "noyau/win32.texte.hpp"
#include "ouvreur/lanceur.hpp"

namespace cadriciel::ouvreur {

// ShellExecuteExW: the shell's default handler for the address's scheme.
Resultat<void> lancer_par_defaut(const std::string& adresse) {
  // The shell would also start a program or open a file given its path: only addresses.
  if (!adresse_ouvrable(adresse)) return erreur("not an address to open: " + adresse);
  const std::wstring large = win32::large(adresse);
  SHELLEXECUTEINFOW execution{};
  execution.cbSize = sizeof execution;
  execution.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execution.lpVerb = L"open";
  execution.lpFile = large.c_str();
  execution.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execution))
    return erreur("cannot open " + adresse + ": " + win32::texteErreur(GetLastError()));
  return {};
}

}  // namespace cadriciel::ouvreur
