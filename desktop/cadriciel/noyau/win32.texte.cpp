/*
 * Converts text between UTF-8 and UTF-16 and words Windows error codes. Both conversions call the
 * system twice, first to measure and then to fill; a failed measure gives an empty text.
 */
#include "noyau/win32.texte.hpp"

#include <windows.h>

#include <memory>

namespace cadriciel::win32 {

std::wstring large(std::string_view utf8) {
  // The system call treats a length of zero as an error.
  if (utf8.empty()) return {};
  // With an explicit length, no terminator is expected or counted.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring resultat(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), resultat.data(), n);
  }
  return resultat;
}

std::string etroit(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string resultat(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), resultat.data(),
                        n, nullptr, nullptr);
  }
  return resultat;
}

std::string texteErreur(unsigned long code) {
  wchar_t* texte = nullptr;
  // Ignoring inserts matters because no arguments are passed for placeholders such as "%1".
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&texte), 0, nullptr);
  // The system allocated this buffer, and LocalFree is its matching release.
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> garde(texte, LocalFree);
  std::wstring_view vue(texte ? texte : L"", n);
  while (!vue.empty() && (vue.back() == L'\n' || vue.back() == L'\r' || vue.back() == L' '))
    vue.remove_suffix(1);
  // Reached for an unknown code too: the view is then empty and the number is given instead.
  if (vue.empty()) return "system error " + std::to_string(code);
  return etroit(vue);
}

}  // namespace cadriciel::win32
