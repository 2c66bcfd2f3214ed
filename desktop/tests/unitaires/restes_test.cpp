// Temporary folders left behind by a crashed run: only ours, of dead processes, removed.
#include "noyau/restes.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace cadriciel {
namespace {

namespace fs = std::filesystem;

/// The id of a process that has ended.
pid_t processusTermine() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

void ecrire(const fs::path& chemin) { std::ofstream(chemin) << "png"; }

TEST(Restes, RetireSeulementNosDossiersDeProcessusTermines) {
  const fs::path racine = fs::temp_directory_path() / ("restes-" + std::to_string(getpid()));
  fs::remove_all(racine);
  fs::create_directories(racine / "ailleurs");
  ecrire(racine / "ailleurs" / "precieux");
  const auto mort = std::to_string(processusTermine());
  const auto nom = [&](const std::string& pid, const std::string& fin = "a1B2c3") {
    return racine / ("tarvane-barre-" + pid + "-" + fin);
  };

  const auto orphelin = nom(mort);
  fs::create_directory(orphelin);
  ecrire(orphelin / "ferrow.png");
  fs::create_symlink(racine / "ailleurs" / "precieux", orphelin / "lien");
  const auto vide = nom(mort, "zzzzzz");
  fs::create_directory(vide);

  const std::vector<fs::path> gardes = {
      nom(std::to_string(getpid())),   // this process
      nom(std::to_string(getppid())),  // a running one
      nom(mort, "a1B2c"),              // not our name
      racine / ("autre-" + mort + "-a1B2c3"),
      nom(mort, "dossie"),  // holds a folder: not one we made
  };
  for (const auto& d : gardes) {
    fs::create_directory(d);
    ecrire(d / "ferrow.png");
  }
  fs::create_directory(nom(mort, "dossie") / "sous");
  // A link named like ours, to a folder elsewhere: neither it nor what it points at goes.
  fs::create_directory_symlink(racine / "ailleurs", nom(mort, "lienxx"));
  // Another user's (when the test may give a file away).
  const auto etranger = nom(mort, "autreu");
  fs::create_directory(etranger);
  const bool donne = getuid() == 0 && chown(etranger.c_str(), 4242, 4242) == 0;

  retirerDossiersOrphelins(racine.string(), "tarvane-barre");

  EXPECT_FALSE(fs::exists(fs::symlink_status(orphelin)));
  EXPECT_FALSE(fs::exists(vide));
  for (const auto& d : gardes) EXPECT_TRUE(fs::exists(d / "ferrow.png")) << d;
  EXPECT_TRUE(fs::is_symlink(nom(mort, "lienxx")));
  EXPECT_TRUE(fs::exists(racine / "ailleurs" / "precieux"));
  if (donne) {
    EXPECT_TRUE(fs::exists(etranger));
  }
  fs::remove_all(racine);
}

TEST(Restes, LeModelePorteLeNumeroDuProcessus) {
  EXPECT_EQ(modeleDossierTemporaire("tarvane-barre"),
            "tarvane-barre-" + std::to_string(getpid()) + "-XXXXXX");
}

}  // namespace
}  // namespace cadriciel
