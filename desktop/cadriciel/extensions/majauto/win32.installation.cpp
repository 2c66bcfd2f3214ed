/*
 * Saves an installer in a new private folder, proves that the saved file holds the given bytes and
 * starts it. Data goes through two loops, one writing and one reading back, which the download
 * file and the installer share. In installer_paquet the order matters: the write handle is closed,
 * the file is reopened so that others may only read it, its content is compared, and only then is
 * the process created. Failures come back as a text followed by the system's message for the
 * thread's last error.
 */
#include <windows.h>

#include <algorithm>

#include "majauto/installation.hpp"
#include "noyau/alea.hpp"
#include "noyau/win32.texte.hpp"

namespace cadriciel::majauto {
namespace {

Erreur echec(const std::string& quoi) {
  return erreur(quoi + ": " + win32::texteErreur(GetLastError()));
}

struct FermerFichier {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
using Fichier = std::unique_ptr<void, FermerFichier>;

// Opens a link itself instead of following it to its target. CreateFileW reports failure as
// INVALID_HANDLE_VALUE, which is not null; it is mapped to null so that callers can test the
// result and the deleter never closes it.
Fichier ouvrir(const std::filesystem::path& chemin, DWORD acces, DWORD partage, DWORD creation) {
  HANDLE h = CreateFileW(chemin.c_str(), acces, partage, nullptr, creation,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return Fichier(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

Resultat<void> tout_ecrire(HANDLE fichier, std::span<const std::uint8_t> octets) {
  while (!octets.empty()) {
    // At most 1 MiB a turn, so the size always fits a DWORD however long the span is.
    const auto morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size(), 1u << 20));
    DWORD ecrits = 0;
    // A successful call that wrote nothing counts as a failure, or the loop would never end.
    if (!WriteFile(fichier, octets.data(), morceau, &ecrits, nullptr) || ecrits == 0)
      return echec("cannot write the update");
    octets = octets.subspan(ecrits);
  }
  return {};
}

Resultat<std::vector<std::uint8_t>> tout_lire(HANDLE fichier) {
  LARGE_INTEGER taille{};
  LARGE_INTEGER debut{};
  // Earlier writes leave the file position at the end, so it is moved back to the start before
  // reading.
  if (!GetFileSizeEx(fichier, &taille) || !SetFilePointerEx(fichier, debut, nullptr, FILE_BEGIN))
    return echec("cannot read the download");
  std::vector<std::uint8_t> octets(static_cast<std::size_t>(taille.QuadPart));
  std::size_t lus = 0;
  while (lus < octets.size()) {
    const auto morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size() - lus, 1u << 20));
    DWORD n = 0;
    // Zero bytes here means that the file ended before the size measured above.
    if (!ReadFile(fichier, octets.data() + lus, morceau, &n, nullptr) || n == 0)
      return echec("cannot read the download");
    lus += n;
  }
  return octets;
}

}  // namespace

struct FichierPrive::Poignee {
  Fichier fichier;
};

Resultat<DossierPrive> DossierPrive::creer() {
  // The user's own temporary folder, which only they (and administrators) may enter; a new
  // folder with an unguessable name, which must not exist yet.
  std::wstring temporaire(MAX_PATH + 1, L'\0');
  const DWORD n = GetTempPathW(static_cast<DWORD>(temporaire.size()), temporaire.data());
  // On success the count leaves out the final null; when the buffer is too small it is the size
  // needed, hence the second test.
  if (n == 0 || n > temporaire.size()) return echec("cannot find the temporary folder");
  temporaire.resize(n);
  const auto chemin =
      std::filesystem::path(temporaire) / ("tarvane-maj-" + cleAleatoire().substr(0, 16));
  if (!CreateDirectoryW(chemin.c_str(), nullptr))
    return echec("cannot create a private temporary directory");
  return DossierPrive{chemin};
}

Resultat<FichierPrive> FichierPrive::creer(const DossierPrive& dossier, const char* nom) {
  // Shared with nobody while it is open.
  auto fichier = ouvrir(dossier.chemin() / nom, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  if (!fichier) return echec("cannot create the download file");
  return FichierPrive(std::make_unique<Poignee>(Poignee{std::move(fichier)}));
}

FichierPrive::FichierPrive(std::unique_ptr<Poignee> poignee) : poignee_(std::move(poignee)) {}
FichierPrive::FichierPrive(FichierPrive&& autre) noexcept = default;
FichierPrive::~FichierPrive() = default;

// Writes at the current file position, so successive chunks follow one another. After relire the
// position is at the end again, and a later write still appends.
Resultat<void> FichierPrive::ecrire(std::span<const std::uint8_t> octets) {
  return tout_ecrire(poignee_->fichier.get(), octets);
}

Resultat<std::vector<std::uint8_t>> FichierPrive::relire() const {
  return tout_lire(poignee_->fichier.get());
}

// The installer replaces the program wherever it was installed.
Resultat<void> remplacable(const std::filesystem::path&, std::string_view) { return {}; }

Resultat<Suite> installer_paquet(std::span<const std::uint8_t> octets, std::string_view version,
                                 const std::filesystem::path&) {
  // The kind is read from the bytes before anything touches the disk, and it later selects both
  // the file name and the command.
  const auto genre = genre_installateur(octets);
  if (!genre) return genre.erreur();
  auto dossier = DossierPrive::creer();
  if (!dossier) return dossier.erreur();
  const auto chemin = dossier.valeur().chemin() / nom_installateur(genre.valeur(), version);

  auto ecriture = ouvrir(chemin, GENERIC_WRITE, 0, CREATE_NEW);
  if (!ecriture) return echec("cannot save the installer");
  if (auto r = tout_ecrire(ecriture.get(), octets); !r) return r.erreur();
  if (!FlushFileBuffers(ecriture.get())) return echec("cannot save the installer");
  // The next open grants others read sharing only, which Windows refuses while a handle with write
  // access exists.
  ecriture.reset();

  // From here until this program ends nobody may change or remove the file; what runs is
  // checked to be exactly the verified bytes.
  auto lecture = ouvrir(chemin, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!lecture) return echec("cannot open the installer");
  const auto relu = tout_lire(lecture.get());
  if (!relu) return relu.erreur();
  // Compared while the read handle is held, so a change made between the two opens is caught too.
  // The four-iterator form also refuses a different length.
  if (!std::equal(relu.valeur().begin(), relu.valeur().end(), octets.begin(), octets.end()))
    return erreur("the saved installer differs from the verified package");

  std::wstring systeme(MAX_PATH + 1, L'\0');
  const UINT n = GetSystemDirectoryW(systeme.data(), static_cast<UINT>(systeme.size()));
  if (n == 0 || n > systeme.size()) return echec("cannot find the system folder");
  systeme.resize(n);
  const auto commande = commande_installateur(genre.valeur(), chemin,
                                              std::filesystem::path(systeme) / L"msiexec.exe");
  // CreateProcessW may modify its command line, so it needs this writable buffer.
  std::wstring ligne = ligne_de_commande(commande);
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  // Exactly this file (no search path), in its own folder.
  if (!CreateProcessW(commande.front().c_str(), ligne.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP, nullptr, dossier.valeur().chemin().c_str(),
                      &demarrage, &processus))
    return echec("cannot start the installer");
  // Closing these handles does not end the new process; it only gives up this program's references
  // to it.
  CloseHandle(processus.hThread);
  CloseHandle(processus.hProcess);
  // The installer needs its file after this program has ended; the read handle stays open
  // until then, so nothing can replace it meanwhile.
  dossier.valeur().garder();
  (void)lecture.release();
  return Suite::quitter;
}

}  // namespace cadriciel::majauto
