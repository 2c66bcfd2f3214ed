/*
 * Runs a job on a new Windows thread with the requested stack size and blocks the caller until the
 * job ends.
 */
#include <windows.h>

#include "noyau/fil.hpp"
#include "noyau/win32.texte.hpp"

namespace cadriciel {
namespace {

struct Travail {
  std::string nom;
  std::function<void()> fonction;
};

/// Names the thread for debuggers where the system can (Windows 10 1607 and later).
void nommer(const std::string& nom) {
  using Nommer = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // kernel32 is already loaded in the process and this call adds no reference, so there is nothing
  // to release. Looking the function up at run time lets the program start on systems that lack
  // it.
  HMODULE noyau = GetModuleHandleW(L"kernel32.dll");
  const auto fonction = noyau ? GetProcAddress(noyau, "SetThreadDescription") : nullptr;
  if (!fonction) return;
  reinterpret_cast<Nommer>(reinterpret_cast<void*>(fonction))(GetCurrentThread(),
                                                              win32::large(nom).c_str());
}

DWORD WINAPI lancer(void* donnee) {
  auto* travail = static_cast<Travail*>(donnee);
  nommer(travail->nom);
  travail->fonction();
  return 0;
}

}  // namespace

Resultat<void> executerSurFil(const std::string& nom, std::size_t pile,
                              std::function<void()> travail) {
  Travail donnees{nom, std::move(travail)};
  // The stack is reserved at this size, not committed.
  HANDLE fil =
      CreateThread(nullptr, pile, lancer, &donnees, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!fil) return erreur(win32::texteErreur(GetLastError()));
  // The thread reads `donnees` from this stack, so the wait must come before any return. Closing
  // the handle afterwards frees it without affecting the thread.
  WaitForSingleObject(fil, INFINITE);
  CloseHandle(fil);
  return {};
}

}  // namespace cadriciel
