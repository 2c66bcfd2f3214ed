/*
 * Holds the parts of installation that make no operating-system call of their own: the ownership
 * rules of the private directory, and the steps that turn package bytes into an installer command.
 * The leading bytes give the installer kind, which then decides both the saved file's extension
 * and the shape of the argument list; that list is finally joined into one quoted string.
 */
#include "majauto/installation.hpp"

#include <algorithm>
#include <array>

namespace cadriciel::majauto {

DossierPrive::DossierPrive(DossierPrive&& autre) noexcept : chemin_(std::move(autre.chemin_)) {
  // A moved-from path may still hold its text, and the destructor would then delete the directory
  // the new object owns.
  autre.chemin_.clear();
}

DossierPrive::~DossierPrive() {
  if (chemin_.empty()) return;
  std::error_code ignore;
  std::filesystem::remove_all(chemin_, ignore);
}

Resultat<GenreInstallateur> genre_installateur(std::span<const std::uint8_t> octets) {
  constexpr std::array<std::uint8_t, 8> fichier_compose{0xD0, 0xCF, 0x11, 0xE0,
                                                        0xA1, 0xB1, 0x1A, 0xE1};
  // The size is tested first, so short or empty input is never read past its end and falls through
  // to the error.
  if (octets.size() >= fichier_compose.size() &&
      std::equal(fichier_compose.begin(), fichier_compose.end(), octets.begin()))
    return GenreInstallateur::msi;
  if (octets.size() >= 2 && octets[0] == 'M' && octets[1] == 'Z')
    return GenreInstallateur::programme;
  return erreur("the package is neither a Windows Installer package nor an installer program");
}

std::string nom_installateur(GenreInstallateur genre, std::string_view version) {
  return "tarvane-" + std::string(version) +
         (genre == GenreInstallateur::msi ? "-installation.msi" : "-installation.exe");
}

std::vector<std::wstring> commande_installateur(GenreInstallateur genre,
                                                const std::filesystem::path& fichier,
                                                const std::filesystem::path& msiexec) {
  if (genre == GenreInstallateur::msi)
    return {msiexec.wstring(), L"/i", fichier.wstring(), L"/passive"};
  return {fichier.wstring(), L"/passive"};
}

std::wstring ligne_de_commande(const std::vector<std::wstring>& arguments) {
  std::wstring ligne;
  for (const auto& argument : arguments) {
    if (!ligne.empty()) ligne += L' ';
    // Quoted only where it must be, as some programs (msiexec) read their switches bare.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      ligne += argument;
      continue;
    }
    ligne += L'"';
    // Backslashes are held back until the next character decides their number. In an argument with
    // a space, the one in C:\a b stays single, while one standing before a quote becomes three.
    std::size_t barres = 0;
    for (const wchar_t c : argument) {
      if (c == L'\\') {
        ++barres;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped.
      ligne.append(c == L'"' ? 2 * barres + 1 : barres, L'\\');
      barres = 0;
      ligne += c;
    }
    // Doubled before the closing quote too.
    ligne.append(2 * barres, L'\\');
    ligne += L'"';
  }
  return ligne;
}

}  // namespace cadriciel::majauto
