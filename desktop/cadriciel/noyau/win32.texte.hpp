// Texts between the framework (UTF-8) and Windows (UTF-16), and the system's error texts.
// Windows builds only.
#pragma once

#include <string>
#include <string_view>

namespace cadriciel::win32 {

std::wstring large(std::string_view utf8);
std::string etroit(std::wstring_view utf16);
/// The system's description of an error code (FormatMessageW), without its line end.
std::string texteErreur(unsigned long code);

}  // namespace cadriciel::win32
