// One program per user session on Windows: the session's mutex, the hand-over to the first
// program's hidden window, and the data folder's lock.
// clang-format off
#include "win32/win32.prive.hpp"
#include <sddl.h>
#include <shlobj.h>
// clang-format on

#include <thread>
#include <vector>

namespace cadriciel::win32 {
namespace {

/// The user's security identifier as text ("S-1-5-21-…").
Resultat<std::wstring> utilisateur() {
  HANDLE jeton = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &jeton))
    return erreurSysteme("cannot read the user of the process");
  const Poignee garde(jeton);
  DWORD taille = 0;
  GetTokenInformation(jeton, TokenUser, nullptr, 0, &taille);
  std::vector<BYTE> tampon(taille);
  wchar_t* texte = nullptr;
  if (taille == 0 || !GetTokenInformation(jeton, TokenUser, tampon.data(), taille, &taille) ||
      !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(tampon.data())->User.Sid, &texte))
    return erreurSysteme("cannot read the user of the process");
  std::wstring resultat(texte);
  LocalFree(texte);
  return resultat;
}

/// Asks the first program's hidden window to show the program; true when it said it would.
bool passerLaMain(const std::wstring& identifiant) {
  HWND premier = FindWindowW(CLASSE_CACHEE, identifiant.c_str());
  if (!premier) return false;
  // This program was just started by the user: it may let the first one take the foreground.
  DWORD processus = 0;
  GetWindowThreadProcessId(premier, &processus);
  AllowSetForegroundWindow(processus);
  COPYDATASTRUCT donnees{};
  donnees.dwData = InstanceWin32::RELANCE;
  DWORD_PTR reponse = 0;
  return SendMessageTimeoutW(premier, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&donnees),
                             SMTO_ABORTIFHUNG, 10000, &reponse) != 0 &&
         reponse == TRUE;
}

}  // namespace

Resultat<std::unique_ptr<InstanceWin32>> InstanceWin32::enregistrer(
    const std::string& identifiant, std::chrono::milliseconds delai) {
  auto sid = utilisateur();
  if (!sid) return sid.erreur();
  std::unique_ptr<InstanceWin32> instance(new InstanceWin32());
  instance->identifiant_ = large(identifiant);
  const std::wstring nom = L"Local\\" + instance->identifiant_ + L"." + sid.valeur();
  instance->mutex_.reset(CreateMutexW(nullptr, FALSE, nom.c_str()));
  if (!instance->mutex_) return erreurSysteme("cannot create the session's mutex");

  // The mutex is owned by the first program's main thread for as long as it runs (a
  // program that died leaves it abandoned, which is as good as free).
  const auto fin = std::chrono::steady_clock::now() + delai;
  for (;;) {
    const DWORD attente = WaitForSingleObject(instance->mutex_.get(), 0);
    if (attente == WAIT_OBJECT_0 || attente == WAIT_ABANDONED) {
      instance->tenu_ = true;
      return instance;
    }
    if (attente == WAIT_FAILED) return erreurSysteme("cannot take the session's mutex");
    if (passerLaMain(instance->identifiant_)) {
      instance->seconde_ = true;
      return instance;
    }
    // The first program has not created its hidden window yet, or is ending.
    if (std::chrono::steady_clock::now() >= fin)
      return erreur("cannot reach the program already running");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Resultat<void> InstanceWin32::verrouiller(const std::wstring& dossier,
                                          std::chrono::milliseconds delai) {
  const std::wstring chemin = dossier + L"\\verrou";
  const auto fin = std::chrono::steady_clock::now() + delai;
  for (;;) {
    // Shared with nobody: a second process cannot open it while this one holds it.
    HANDLE fichier = CreateFileW(chemin.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fichier != INVALID_HANDLE_VALUE) {
      verrou_.reset(fichier);
      return {};
    }
    if (GetLastError() != ERROR_SHARING_VIOLATION)
      return erreurSysteme("cannot lock " + etroit(chemin));
    if (std::chrono::steady_clock::now() >= fin)
      return erreur("the data folder " + etroit(dossier) +
                    " is in use by another instance of the program");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void InstanceWin32::liberer(HWND cache) {
  if (!tenu_) return;
  tenu_ = false;
  if (cache) SetWindowTextW(cache, L"");
  ReleaseMutex(mutex_.get());
}

void InstanceWin32::reprendre(HWND cache) {
  if (tenu_ || seconde_) return;
  const DWORD attente = WaitForSingleObject(mutex_.get(), 0);
  tenu_ = attente == WAIT_OBJECT_0 || attente == WAIT_ABANDONED;
  if (tenu_ && cache) SetWindowTextW(cache, identifiant_.c_str());
}

Resultat<std::wstring> dossierDonnees(const std::string& identifiant) {
  wchar_t* racine = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &racine))) {
    CoTaskMemFree(racine);
    return erreur("cannot find the user's local application data folder");
  }
  std::wstring dossier = std::wstring(racine) + L"\\" + large(identifiant);
  CoTaskMemFree(racine);
  if (!CreateDirectoryW(dossier.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return erreurSysteme("cannot create " + etroit(dossier));
  return dossier;
}

}  // namespace cadriciel::win32
