// A stand-in installer for the self-update's tests: writes the arguments it was started with,
// one a line (UTF-8), to the file named by TARVANE_ESSAI_MARQUE, then ends with 0.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>

int wmain() {
  wchar_t marque[MAX_PATH];
  if (GetEnvironmentVariableW(L"TARVANE_ESSAI_MARQUE", marque, MAX_PATH) == 0) return 2;
  int nombre = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &nombre);
  if (arguments == nullptr) return 3;
  std::string texte;
  for (int i = 1; i < nombre; ++i) {
    char tampon[4 * MAX_PATH];
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, tampon, sizeof tampon, nullptr, nullptr);
    if (n > 0) texte += std::string(tampon, static_cast<std::size_t>(n - 1)) + "\n";
  }
  LocalFree(arguments);
  FILE* fichier = _wfopen(marque, L"wb");
  if (fichier == nullptr) return 4;
  std::fwrite(texte.data(), 1, texte.size(), fichier);
  std::fclose(fichier);
  return 0;
}
