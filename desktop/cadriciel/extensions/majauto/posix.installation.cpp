/*
 * Implements private download files and in-place replacement of the program with POSIX calls and
 * GLib. Downloads stay behind one open descriptor, used for both writing and reading back.
 * Installation first checks that the executable may be replaced, then builds the new program under
 * a temporary name beside it and renames it into place. Until that rename succeeds, each failure
 * removes the temporary file and leaves the old program as it was.
 */
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "glib/gobjet.hpp"
#include "majauto/installation.hpp"

namespace cadriciel::majauto {
namespace {

// Reads errno, so it must run before any cleanup call that could overwrite it.
std::string systeme(const std::string& quoi) { return quoi + ": " + std::strerror(errno); }

Resultat<void> tout_ecrire(int descripteur, std::span<const std::uint8_t> octets) {
  // write may take only part of the data: if 4 of 10 bytes go out, the next turn sends the other
  // 6. An interrupted call is retried, and a result of 0 is an error so that the loop cannot spin
  // forever.
  while (!octets.empty()) {
    const auto ecrits = ::write(descripteur, octets.data(), octets.size());
    if (ecrits < 0 && errno == EINTR) continue;
    if (ecrits <= 0) return erreur(systeme("cannot write the update"));
    octets = octets.subspan(static_cast<std::size_t>(ecrits));
  }
  return {};
}

}  // namespace

struct FichierPrive::Poignee {
  explicit Poignee(int d) : descripteur(d) {}
  // Not copyable, since two owners would close the same descriptor twice.
  Poignee(const Poignee&) = delete;
  Poignee& operator=(const Poignee&) = delete;
  ~Poignee() { ::close(descripteur); }
  int descripteur;
};

Resultat<DossierPrive> DossierPrive::creer() {
  glib::ErreurG cause;
  // g_dir_make_tmp creates the directory with mode 0700.
  const glib::TexteG chemin(g_dir_make_tmp("tarvane-maj-XXXXXX", cause.sortie()));
  if (!chemin)
    return erreur(std::string("cannot create a private temporary directory: ") + cause.message());
  return DossierPrive{std::filesystem::path(chemin.get())};
}

Resultat<FichierPrive> FichierPrive::creer(const DossierPrive& dossier, const char* nom) {
  const auto chemin = dossier.chemin() / nom;
  // O_EXCL makes creation fail if the name already exists, so an existing file or link is never
  // opened in its place.
  const int descripteur =
      ::open(chemin.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descripteur < 0) return erreur(systeme("cannot create the download file"));
  return FichierPrive(std::make_unique<Poignee>(descripteur));
}

FichierPrive::FichierPrive(std::unique_ptr<Poignee> poignee) : poignee_(std::move(poignee)) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Poignee type.
FichierPrive::FichierPrive(FichierPrive&& autre) noexcept = default;
FichierPrive::~FichierPrive() = default;

Resultat<void> FichierPrive::ecrire(std::span<const std::uint8_t> octets) {
  return tout_ecrire(poignee_->descripteur, octets);
}

Resultat<std::vector<std::uint8_t>> FichierPrive::relire() const {
  struct stat etat {};
  const int descripteur = poignee_->descripteur;
  if (::fstat(descripteur, &etat) != 0) return erreur(systeme("cannot read the download"));
  // The size is taken once, and an empty file gives an empty vector without a read.
  std::vector<std::uint8_t> octets(static_cast<std::size_t>(etat.st_size));
  std::size_t lus = 0;
  while (lus < octets.size()) {
    // pread leaves the write position alone, so more data can still be appended after reading
    // back. Reaching the end before the expected size counts as a failure.
    const auto n =
        ::pread(descripteur, octets.data() + lus, octets.size() - lus, static_cast<off_t>(lus));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return erreur(systeme("cannot read the download"));
    lus += static_cast<std::size_t>(n);
  }
  return octets;
}

Resultat<void> remplacable(const std::filesystem::path& executable, std::string_view identifiant) {
  const auto texte = executable.string();
  const auto paquet = [] {
    return erreur(
        "updating a program installed from a system package is not supported; "
        "install the new package instead");
  };
  // A program installed by the system's package manager is updated by it, never in place.
  if (texte.starts_with("/usr/") || texte.starts_with("/bin/") || texte.starts_with("/sbin/"))
    return paquet();
  // Installed with its desktop entry, icons and metainfo, which name this version: replacing
  // the program alone would leave them behind (and the package manager's records wrong).
  if (!identifiant.empty() && executable.parent_path().filename() == "bin") {
    // For /opt/x/bin/prog this looks in /opt/x/share/metainfo. An empty identifier skips the test.
    const auto metainfo = executable.parent_path().parent_path() / "share" / "metainfo" /
                          (std::string(identifiant) + ".metainfo.xml");
    std::error_code ignore;
    if (std::filesystem::exists(metainfo, ignore)) return paquet();
  }
  struct stat etat {};
  // lstat does not follow links, so a symbolic link is refused; renaming over one would replace
  // the link and leave its target unchanged.
  if (::lstat(executable.c_str(), &etat) != 0 || !S_ISREG(etat.st_mode))
    return erreur("updating this installation is not supported: " + texte +
                  " is not a regular file");
  const auto dossier = executable.parent_path();
  // The rename needs write access to the directory. Write access to the file is required as well,
  // so a program made read-only for this user is left alone.
  if (::access(dossier.c_str(), W_OK) != 0 || ::access(executable.c_str(), W_OK) != 0)
    return erreur("updating this installation is not supported: " + dossier.string() +
                  " is not writable");
  return {};
}

Resultat<Suite> installer_paquet(std::span<const std::uint8_t> octets, std::string_view,
                                 const std::filesystem::path& executable) {
  if (auto r = remplacer_executable(octets, executable); !r) return r.erreur();
  return Suite::relancer;
}

Resultat<void> remplacer_executable(std::span<const std::uint8_t> octets,
                                    const std::filesystem::path& executable) {
  // No identifier is passed, so the metainfo test does not run here; a caller that needs it must
  // call remplacable with one beforehand.
  if (auto r = remplacable(executable); !r) return r;
  struct stat etat {};
  if (::stat(executable.c_str(), &etat) != 0) return erreur(systeme("cannot read the program"));

  const auto dossier = executable.parent_path();
  // The same directory means the same filesystem, without which rename would fail. For "prog" the
  // pattern is ".prog.maj-XXXXXX".
  std::string modele = (dossier / ("." + executable.filename().string() + ".maj-XXXXXX")).string();
  const int descripteur = ::mkostemp(modele.data(), O_CLOEXEC);
  if (descripteur < 0) return erreur(systeme("cannot create the new program file"));
  // Copied only now, because mkostemp writes the final name over the X's in the pattern.
  const std::filesystem::path nouveau = modele;
  // Usable only while the descriptor is open. The message is built before the call, so close and
  // unlink cannot change the errno it reports.
  const auto abandonner = [&](std::string message) -> Resultat<void> {
    ::close(descripteur);
    ::unlink(nouveau.c_str());
    return erreur(std::move(message));
  };
  if (auto r = tout_ecrire(descripteur, octets); !r) return abandonner(r.erreur().message);
  // mkostemp creates the file without execute permission, so the new program could not start
  // without this. The mask drops the file type: 0100755 becomes 0755.
  if (::fchmod(descripteur, etat.st_mode & 07777) != 0)
    return abandonner(systeme("cannot set the new program's permissions"));
  // The contents must reach the disk before the rename, or a crash could leave the program's name
  // on an incomplete file.
  if (::fsync(descripteur) != 0) return abandonner(systeme("cannot sync the new program"));
  // abandonner is not used from here on, as it would close the descriptor a second time.
  if (::close(descripteur) != 0) {
    ::unlink(nouveau.c_str());
    return erreur(systeme("cannot close the new program"));
  }
  // Other processes see either the old program or the new one, and a running copy keeps the old
  // file.
  if (::rename(nouveau.c_str(), executable.c_str()) != 0) {
    const auto message = systeme("cannot put the new program in place");
    ::unlink(nouveau.c_str());
    return erreur(message);
  }
  // Make the rename itself durable.
  const int repertoire = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure here is not reported, since the new program is already in place.
  if (repertoire >= 0) {
    ::fsync(repertoire);
    ::close(repertoire);
  }
  return {};
}

}  // namespace cadriciel::majauto
