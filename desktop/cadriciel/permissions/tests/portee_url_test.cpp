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
      // User info, written or empty, in clear or escaped.
      {"https://@code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://moi:secret@code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr%40evil.example/equipe/depot/src/branch/versions", false},
      // Escapes: of a plain letter, in lower case, malformed, of a slash or a dot segment.
      {"https://code.exemple.fr/equipe/depot/src/branch/versions%", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions%2", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions%zz", false},
      {"https://code.exemple.fr/equipe/depot/src%2fbranch/versions", false},
      {"https://code.exemple.fr/equipe/depot/src%2Fbranch/versions", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/%2E%2E/branch/versions", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions/..", false},
      {"https://%63ode.exemple.fr/equipe/depot/src/branch/versions", false},
      // Hosts: empty, bracketed, with an empty or padded port, with a trailing dot.
      {"https:///equipe/depot/src/branch/versions", false},
      {"https://[code.exemple.fr]/equipe/depot/src/branch/versions", false},
      {"https://[::1]/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr:/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr:0443/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr./equipe/depot/src/branch/versions", false},
      // Backslashes and look-alike separators anywhere.
      {"https:\\\\code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr/equipe\\depot/src/branch/versions", false},
      {"https:/code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https:code.exemple.fr/equipe/depot/src/branch/versions", false},
      {"https://code.exemple.fr/equipe/depot/src/branch/versions\\", false},
  };
  for (const auto& c : cas) EXPECT_EQ(portee_admet(portee, c.adresse), c.admise) << c.adresse;
}

TEST(PorteeUrl, BracketedHostsMatchInTheirOneSpelling) {
  const std::vector<std::string> portee{"https://[2001:db8::1]:8443/versions"};
  EXPECT_TRUE(portee_admet(portee, "https://[2001:db8::1]:8443/versions"));
  for (const char* autre :
       {"https://[2001:DB8::1]:8443/versions", "https://[2001:db8:0::1]:8443/versions",
        "https://[2001:db8::1]/versions", "https://2001:db8::1:8443/versions",
        "https://[2001:db8::1:8443/versions", "https://[2001:db8::1]x:8443/versions"})
    EXPECT_FALSE(portee_admet(portee, autre)) << autre;
}

TEST(PorteeUrl, AnAddressOfTheScopeNotWrittenCanonicallyAdmitsNothing) {
  for (const char* ecrite :
       {"HTTPS://code.exemple.fr/versions", "https://Code.exemple.fr/versions",
        "https://code.exemple.fr/%76ersions", "https://code.exemple.fr/a/../versions",
        "https://code.exemple.fr:/versions", "https://code.exemple.fr/version s"}) {
    const std::vector<std::string> portee{ecrite};
    EXPECT_FALSE(portee_admet(portee, ecrite)) << ecrite;
  }
}

TEST(PorteeUrl, NoScopeAdmitsNothing) {
  EXPECT_FALSE(portee_admet({}, "https://code.exemple.fr/equipe/depot/src/branch/versions"));
}

}  // namespace
}  // namespace cadriciel::permissions
