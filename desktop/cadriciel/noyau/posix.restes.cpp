/*
 * Finds temporary folders whose name carries the id of a dead process, and deletes them. The
 * folder is listed once to collect candidates, then retirer opens each one and checks it again.
 * Work after opening goes through directory descriptors, so a path swapped meanwhile does not
 * redirect it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <vector>

#include "noyau/restes.hpp"

namespace cadriciel {
namespace {

struct FermerDossier {
  void operator()(DIR* d) const { closedir(d); }
};
using Dossier = std::unique_ptr<DIR, FermerDossier>;

/// Opens `nom` under `parent` as a directory, never through a symbolic link.
Dossier ouvrir(int parent, const char* nom) {
  const int fd = openat(parent, nom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // On success the DIR owns the descriptor and closedir closes it; only a failure leaves it to
  // close here.
  DIR* d = fdopendir(fd);
  if (!d) close(fd);
  return Dossier(d);
}

/// The process id in "<prefixe>-<pid>-XXXXXX", or 0 when the name is not of that form.
pid_t processusDe(std::string_view nom, std::string_view prefixe) {
  // The shortest ending is nine characters: two dashes, one digit and the six random ones.
  if (nom.substr(0, prefixe.size()) != prefixe || nom.size() < prefixe.size() + 9) return 0;
  nom.remove_prefix(prefixe.size());
  if (nom.front() != '-') return 0;
  nom.remove_prefix(1);
  const auto tiret = nom.find('-');
  if (tiret == std::string_view::npos || nom.size() - tiret - 1 != 6) return 0;
  pid_t pid = 0;
  const auto [fin, ec] = std::from_chars(nom.data(), nom.data() + tiret, pid);
  // The number must reach exactly to the dash, so "12x" is refused.
  if (ec != std::errc() || fin != nom.data() + tiret || pid <= 0) return 0;
  return pid;
}

// Signal 0 only tests for existence. A process of another user fails with EPERM, not ESRCH, and so
// counts as running.
bool termine(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

/// Empties and removes one folder of ours, checked again once opened.
void retirer(int parent, const char* nom) {
  const auto dossier = ouvrir(parent, nom);
  if (!dossier) return;
  const int fd = dirfd(dossier.get());
  struct stat etat {};
  // Asked of the opened folder, because the name may have changed hands since the listing.
  if (fstat(fd, &etat) != 0 || etat.st_uid != getuid()) return;
  std::vector<std::string> fichiers;
  while (const dirent* entree = readdir(dossier.get())) {
    const std::string_view n = entree->d_name;
    if (n == "." || n == "..") continue;
    struct stat e {};
    if (fstatat(fd, entree->d_name, &e, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(e.st_mode) && !S_ISLNK(e.st_mode)) return;  // not a folder we made
    fichiers.emplace_back(n);
  }
  // Deleting starts only once the whole listing has passed, so a folder with one unexpected entry
  // keeps all its files.
  for (const auto& f : fichiers) unlinkat(fd, f.c_str(), 0);  // a link goes, not its target
  unlinkat(parent, nom, AT_REMOVEDIR);
}

}  // namespace

std::string modeleDossierTemporaire(std::string_view prefixe) {
  return std::string(prefixe) + "-" + std::to_string(getpid()) + "-XXXXXX";
}

void retirerDossiersOrphelins(const std::string& dossier, std::string_view prefixe) {
  const auto temporaire = ouvrir(AT_FDCWD, dossier.c_str());
  if (!temporaire) return;
  const int fd = dirfd(temporaire.get());
  std::vector<std::string> orphelins;
  while (const dirent* entree = readdir(temporaire.get())) {
    const pid_t pid = processusDe(entree->d_name, prefixe);
    // Our own folders are in use, and 0 marks a name of another form.
    if (pid == 0 || pid == getpid()) continue;
    struct stat etat {};
    if (fstatat(fd, entree->d_name, &etat, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(etat.st_mode) ||
        etat.st_uid != getuid() || !termine(pid))
      continue;
    orphelins.emplace_back(entree->d_name);
  }
  for (const auto& nom : orphelins) retirer(fd, nom.c_str());
}

}  // namespace cadriciel
