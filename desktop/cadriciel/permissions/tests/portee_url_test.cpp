#include "permissions/portee_url.hpp"

#include <gtest/gtest.h>

namespace cadriciel::permissions {
namespace {

TEST(PorteeUrl, AdmitsExactlyTheReleasePage) {
  const std::vector<std::string> portee{"https://code.exemple.fr/equipe/depot/src/branch/versions"};
  const struct {
    const char* adresse;
    bool admise;
  } cas[] = {
      {"https://code.exemple.fr/equipe/depot/src/branch/versions", true},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions/", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions/../../../../autre", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions?x=1", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions#haut", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/version", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versionsx", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/%76ersions", false},
      {"https://code.exemple.fr/equipe/depot/src/./branch/versions", false},
      {"https://code.exemple.fr.evil.example/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr@evil.example/equipe/depot/src/branch/versions", false},
      {"https://evil.example@code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr:443/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr:8443/equipe/depot/src/branch/versions", false},
      {"http://code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"HTTPS://code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"Https://code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://CODE.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr/EQUIPE/depot/src/branch/versions", false},
      {" https://code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions ", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions\n", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions\t", false},
      {"https:// code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr\\equipe/depot/src/branch/versions", false},
      {"file:///etc/passwd", false},
      {"file://code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"smb://code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"javascript:alert(1)", false},
      {"javascript://code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"mailto:equipe@exemple.fr", false},
      {"https://exemple.fr", false},
      {"", false},
  };
  for (const auto& c : cas) EXPECT_EQ(portee_admet(portee, c.adresse), c.admise) << c.adresse;
}

TEST(PorteeUrl, NoScopeAdmitsNothing) {
  EXPECT_FALSE(portee_admet({}, "https://code.exemple.fr/equipe/depot/src/branch/versions"));
}

}  // namespace
}  // namespace cadriciel::permissions
