// Absolute addresses: their parts, what is refused, and the one canonical spelling.
#include "noyau/adresse.hpp"

#include <gtest/gtest.h>

namespace cadriciel {
namespace {

using std::nullopt;

TEST(Adresse, LitChaquePartie) {
  const struct {
    const char* texte;
    Adresse attendue;
  } cas[] = {
      {"https://code.exemple.fr/a/b?x=1&y#haut",
       {"https", nullopt, "code.exemple.fr", -1, "/a/b", "x=1&y", "haut"}},
      {"https://moi:mdp@code.exemple.fr:8443",
       {"https", "moi:mdp", "code.exemple.fr", 8443, "", nullopt, nullopt}},
      {"tarvane://localhost/", {"tarvane", nullopt, "localhost", -1, "/", nullopt, nullopt}},
      {"https://@h/", {"https", "", "h", -1, "/", nullopt, nullopt}},
      {"file:///etc/passwd", {"file", nullopt, "", -1, "/etc/passwd", nullopt, nullopt}},
      {"http://[2001:db8::7]:80/x", {"http", nullopt, "[2001:db8::7]", 80, "/x", nullopt, nullopt}},
      {"http://[::ffff:192.0.2.1]/",
       {"http", nullopt, "[::ffff:192.0.2.1]", -1, "/", nullopt, nullopt}},
      {"http://[1:2:3:4:5:6:7:8]/",
       {"http", nullopt, "[1:2:3:4:5:6:7:8]", -1, "/", nullopt, nullopt}},
      {"mailto:equipe@exemple.fr",
       {"mailto", nullopt, nullopt, -1, "equipe@exemple.fr", nullopt, nullopt}},
      {"javascript:alert(1)", {"javascript", nullopt, nullopt, -1, "alert(1)", nullopt, nullopt}},
      {"HTTPS://H/%7e%2F", {"HTTPS", nullopt, "H", -1, "/%7e%2F", nullopt, nullopt}},
      {"x:", {"x", nullopt, nullopt, -1, "", nullopt, nullopt}},
      // The host ends at the first "/", "?" or "#"; an "@" after it belongs to the path.
      {"https://h?u@evil/", {"https", nullopt, "h", -1, "", "u@evil/", nullopt}},
      {"https://h#@evil", {"https", nullopt, "h", -1, "", nullopt, "@evil"}},
      {"https://h/@evil", {"https", nullopt, "h", -1, "/@evil", nullopt, nullopt}},
  };
  for (const auto& c : cas) {
    const auto lue = lireAdresse(c.texte);
    ASSERT_TRUE(lue) << c.texte;
    EXPECT_EQ(*lue, c.attendue) << c.texte;
  }
}

TEST(Adresse, RefuseCeQuiNEstPasUneAdresse) {
  for (const char* texte :
       {"", "sans-schema", "/chemin", "1http://h/", "ht tp://h/", "://h/", "https://h /",
        "https://h/\x01", "https://h/\xc3\xa9", "https://h\\x/", "https:\\\\h/",
        // Escapes.
        "https://h/%", "https://h/%4", "https://h/%zz", "https://h/?%G0", "https://h%2/",
        // Ports.
        "https://h:/", "https://h:0443/", "https://h:65536/", "https://h:123456/", "https://h:-1/",
        "https://h:8a/", "https://h:80:80/",
        // User info and hosts.
        "https://a@b@h/", "https://h^/", "https://h|x/", "https://ex ample/",
        // Bracketed hosts.
        "https://[]/", "https://[h]/", "https://[::1/", "https://[::1]x/", "https://::1/",
        "https://[1:2:3:4:5:6:7:8:9]/", "https://[1:2:3:4:5:6:7]/", "https://[1::2::3]/",
        "https://[12345::]/", "https://[::1.2.3.256]/", "https://[::01.2.3.4]/",
        "https://[1:2:3:4:5:6:7::8]/", "https://[v1.x]/", "https://[fe80::1%25eth0]/",
        // Characters no part may hold.
        "https://h/a<b", "https://h/\"", "https://h/{}", "https://h/a#b#c", "https://h/`"}) {
    EXPECT_FALSE(lireAdresse(texte)) << texte;
  }
}

TEST(Adresse, UneSeuleEcritureCanonique) {
  const struct {
    const char* texte;
    bool canonique;
  } cas[] = {
      {"https://code.exemple.fr/equipe/depot/src/branch/versions", true},
      {"https://[2001:db8::1]:8443/a%20b?q=%C3%A9#f", true},
      {"mailto:equipe@exemple.fr", true},
      {"file:///etc/passwd", true},
      {"https://h/a%2Fb", true},
      {"https://h/...", true},
      {"Https://h/", false},
      {"https://H/", false},
      {"https://[2001:DB8::1]/", false},
      {"https://h/%7E", false},    // "~" needs no escape
      {"https://h/%41", false},    // nor does "A"
      {"https://h/a%2fb", false},  // escapes in upper case
      {"https://h/?q=%c3%a9", false},
      {"https://h/#%2e", false},
      {"https://h%2Ex/", false},  // an escaped host
      {"https://u%3A@h/", true},
      {"https://u%3a@h/", false},
      {"https://h/a/./b", false},
      {"https://h/a/../b", false},
      {"https://h/..", false},
      {"https://h/.", false},
      {"javascript:./x", false},
      {"https://h/a/%2E%2E/b", false},
  };
  for (const auto& c : cas) EXPECT_EQ(estCanonique(c.texte), c.canonique) << c.texte;
}

}  // namespace
}  // namespace cadriciel
