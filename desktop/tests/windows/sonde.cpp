// A probe run under the same wine as the program under test: it reads the program's window,
// notification-area icon and executable resources through Win32, as another program on the
// same desktop would, plays what the shell sends the program when the user clicks its icon,
// and picks menu items with the keyboard. (Wine keeps a menu's items in its own process:
// the test build prints its menu as it opens it.) One action per run; answers on standard output,
// one fact per line
// ("name=value"); exit code 0 when the action could be done, 1 otherwise.
//
//   sonde fenetre                  the main window: title, client size, state
//   sonde reduire L H              asks the main window for an outer size of L x H
//   sonde minimiser                minimises the main window
//   sonde fermer                   asks the main window to close, as its close button does
//   sonde icone                    whether the notification-area icon exists
//   sonde retirer                  removes the icon, as a shell that restarts loses it
//   sonde barre-recreee            sends "TaskbarCreated" to the program
//   sonde clic gauche|droit        the icon's callback for a released button
//   sonde choisir N                picks the N-th item (from 1, separators not counted) of the open
//                                  menu
//   sonde ressources EXE           the icon group, version block and manifest of EXE
//   sonde compter                  how many windows and hidden application windows exist
//   sonde verrouiller ID MS        holds the data folder's lock file of the identifier ID, as a
//                                  running program does, for MS milliseconds
#include <windows.h>
// clang-format off
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* CLASSE_FENETRE = L"cadriciel.fenetre";
constexpr const wchar_t* CLASSE_CACHEE = L"cadriciel.application";
constexpr UINT MESSAGE_BARRE = WM_APP + 2;
constexpr UINT ID_ICONE = 1;

std::string utf8(const std::wstring& texte) {
  if (texte.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string resultat(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), resultat.data(), n,
                      nullptr, nullptr);
  return resultat;
}

void fait(const char* nom, const std::string& valeur) {
  std::printf("%s=%s\n", nom, valeur.c_str());
}

HWND fenetrePrincipale() { return FindWindowW(CLASSE_FENETRE, nullptr); }
HWND fenetreCachee() { return FindWindowW(CLASSE_CACHEE, nullptr); }

/// The visible pop-up menu window of the system's menu class.
HWND menuOuvert() {
  for (int essai = 0; essai < 100; ++essai) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (menu && IsWindowVisible(menu)) return menu;
    Sleep(50);
  }
  return nullptr;
}

NOTIFYICONDATAW donneesIcone(HWND cachee) {
  NOTIFYICONDATAW n{};
  n.cbSize = sizeof n;
  n.hWnd = cachee;
  n.uID = ID_ICONE;
  return n;
}

int fenetre() {
  HWND f = fenetrePrincipale();
  if (!f) return 1;
  wchar_t titre[256] = {};
  GetWindowTextW(f, titre, 256);
  RECT zone{}, cadre{};
  GetClientRect(f, &zone);
  GetWindowRect(f, &cadre);
  fait("titre", utf8(titre));
  fait("client", std::to_string(zone.right) + "x" + std::to_string(zone.bottom));
  fait("cadre",
       std::to_string(cadre.right - cadre.left) + "x" + std::to_string(cadre.bottom - cadre.top));
  fait("visible", IsWindowVisible(f) ? "1" : "0");
  fait("minimisee", IsIconic(f) ? "1" : "0");
  fait("premier_plan", GetForegroundWindow() == f ? "1" : "0");
  return 0;
}

int reduire(int largeur, int hauteur) {
  HWND f = fenetrePrincipale();
  if (!f) return 1;
  SetWindowPos(f, nullptr, 0, 0, largeur, hauteur, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return fenetre();
}

int minimiser() {
  HWND f = fenetrePrincipale();
  if (!f) return 1;
  ShowWindow(f, SW_MINIMIZE);
  return IsIconic(f) ? 0 : 1;
}

int fermer() {
  HWND f = fenetrePrincipale();
  return f && PostMessageW(f, WM_CLOSE, 0, 0) ? 0 : 1;
}

int icone() {
  HWND cachee = fenetreCachee();
  if (!cachee) return 1;
  // Changing nothing succeeds only for an icon the notification area holds.
  auto n = donneesIcone(cachee);
  fait("icone", Shell_NotifyIconW(NIM_MODIFY, &n) ? "1" : "0");
  return 0;
}

int retirer() {
  HWND cachee = fenetreCachee();
  if (!cachee) return 1;
  auto n = donneesIcone(cachee);
  return Shell_NotifyIconW(NIM_DELETE, &n) ? 0 : 1;
}

int barreRecreee() {
  HWND cachee = fenetreCachee();
  if (!cachee) return 1;
  return PostMessageW(cachee, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0) ? 0 : 1;
}

int clic(const std::wstring& bouton) {
  HWND cachee = fenetreCachee();
  if (!cachee) return 1;
  const UINT souris = bouton == L"droit" ? WM_RBUTTONUP : WM_LBUTTONUP;
  const UINT enfonce = bouton == L"droit" ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  // What the notification area sends: the press, then the release.
  PostMessageW(cachee, MESSAGE_BARRE, ID_ICONE, enfonce);
  return PostMessageW(cachee, MESSAGE_BARRE, ID_ICONE, souris) ? 0 : 1;
}

void touche(WORD code) {
  INPUT entrees[2] = {};
  for (auto& e : entrees) {
    e.type = INPUT_KEYBOARD;
    e.ki.wVk = code;
  }
  entrees[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, entrees, sizeof(INPUT));
  Sleep(30);
}

/// Picks the N-th item of the open menu with the keyboard, as a user would: the highlight
/// moves over items only, separators skipped.
int choisir(int rang) {
  if (!menuOuvert() || rang < 1) return 1;
  for (int i = 0; i < rang; ++i) touche(VK_DOWN);
  touche(VK_RETURN);
  return 0;
}

#pragma pack(push, 2)
struct EntreeGroupe {
  BYTE largeur, hauteur, couleurs, reserve;
  WORD plans, bits;
  DWORD octets;
  WORD id;
};
struct Groupe {
  WORD reserve, type, nombre;
  EntreeGroupe entrees[1];
};
#pragma pack(pop)

int ressources(const std::wstring& chemin) {
  HMODULE module = LoadLibraryExW(chemin.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 1;
  if (HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(32512), MAKEINTRESOURCEW(14))) {
    const auto* groupe = static_cast<const Groupe*>(LockResource(LoadResource(module, r)));
    std::string tailles;
    for (WORD i = 0; i < groupe->nombre; ++i) {
      const auto& e = groupe->entrees[i];
      if (!tailles.empty()) tailles += ",";
      tailles += std::to_string(e.largeur ? e.largeur : 256) + ":" + std::to_string(e.bits);
    }
    fait("icones", tailles);
  }
  if (HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const auto* texte = static_cast<const char*>(LockResource(LoadResource(module, r)));
    const std::string manifeste(texte, SizeofResource(module, r));
    const bool controles =
        manifeste.find("name=\"Microsoft.Windows.Common-Controls\"") != std::string::npos &&
        manifeste.find("version=\"6.0.0.0\"") != std::string::npos;
    fait("manifeste_controles_6", controles ? "1" : "0");
  }
  FreeLibrary(module);

  DWORD inutile = 0;
  const DWORD taille = GetFileVersionInfoSizeW(chemin.c_str(), &inutile);
  std::vector<BYTE> bloc(taille);
  if (taille && GetFileVersionInfoW(chemin.c_str(), 0, taille, bloc.data())) {
    struct Langue {
      WORD langue, page;
    }* langues = nullptr;
    UINT longueur = 0;
    VerQueryValueW(bloc.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&langues),
                   &longueur);
    for (const wchar_t* champ :
         {L"CompanyName", L"FileDescription", L"ProductName", L"FileVersion", L"ProductVersion"}) {
      wchar_t requete[128];
      std::swprintf(requete, 128, L"\\StringFileInfo\\%04x%04x\\%ls", langues ? langues->langue : 0,
                    langues ? langues->page : 0, champ);
      wchar_t* valeur = nullptr;
      UINT n = 0;
      if (VerQueryValueW(bloc.data(), requete, reinterpret_cast<void**>(&valeur), &n) && n) {
        fait(utf8(champ).c_str(), utf8(std::wstring(valeur, n - 1)));
      }
    }
  }
  return 0;
}

BOOL CALLBACK compter_cb(HWND fenetre, LPARAM donnee) {
  auto* nombres = reinterpret_cast<int*>(donnee);
  wchar_t classe[64] = {};
  GetClassNameW(fenetre, classe, 64);
  if (std::wstring(classe) == CLASSE_FENETRE) ++nombres[0];
  if (std::wstring(classe) == CLASSE_CACHEE) ++nombres[1];
  return TRUE;
}

int compter() {
  int nombres[2] = {0, 0};
  EnumWindows(compter_cb, reinterpret_cast<LPARAM>(nombres));
  fait("fenetres", std::to_string(nombres[0]));
  fait("caches", std::to_string(nombres[1]));
  return 0;
}

int verrouiller(const std::wstring& identifiant, int duree) {
  wchar_t* racine = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &racine)))
    return 1;
  const std::wstring dossier = std::wstring(racine) + L"\\" + identifiant;
  CoTaskMemFree(racine);
  CreateDirectoryW(dossier.c_str(), nullptr);
  HANDLE fichier = CreateFileW((dossier + L"\\verrou").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (fichier == INVALID_HANDLE_VALUE) return 1;
  fait("verrou", "1");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(duree));
  CloseHandle(fichier);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring action = argc > 1 ? argv[1] : L"";
  int code = 1;
  if (action == L"fenetre") code = fenetre();
  if (action == L"reduire" && argc > 3) code = reduire(_wtoi(argv[2]), _wtoi(argv[3]));
  if (action == L"minimiser") code = minimiser();
  if (action == L"fermer") code = fermer();
  if (action == L"icone") code = icone();
  if (action == L"retirer") code = retirer();
  if (action == L"barre-recreee") code = barreRecreee();
  if (action == L"clic" && argc > 2) code = clic(argv[2]);
  if (action == L"choisir" && argc > 2) code = choisir(_wtoi(argv[2]));
  if (action == L"ressources" && argc > 2) code = ressources(argv[2]);
  if (action == L"compter") code = compter();
  if (action == L"verrouiller" && argc > 3) code = verrouiller(argv[2], _wtoi(argv[3]));
  std::fflush(stdout);
  return code;
}
