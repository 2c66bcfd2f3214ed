/*
 * Turns a requested address into a complete answer taken from the embedded table. `servirAdresse`
 * checks the origin and passes the path to `servir`, which resolves it to an entry, decompresses
 * it, picks the content type and adds the policy header to HTML. Failures come up as results and
 * leave as plain-text answers with status 400, 404 or 500. Nothing is kept between calls and the
 * table is only read.
 */
#include "fichiers/service.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "noyau/adresse.hpp"

namespace cadriciel::fichiers {
namespace {

// -1 marks a character that is no hex digit, so callers must test for it before combining digits.
int valeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool finitPar(std::string_view texte, std::string_view fin) {
  return texte.size() >= fin.size() && texte.substr(texte.size() - fin.size()) == fin;
}

std::string_view sansEspaces(std::string_view texte) {
  const auto espace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!texte.empty() && espace(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && espace(texte.back())) texte.remove_suffix(1);
  return texte;
}

std::vector<std::string> mots(std::string_view texte) {
  std::vector<std::string> resultat;
  std::size_t i = 0;
  while (i < texte.size()) {
    while (i < texte.size() && std::isspace(static_cast<unsigned char>(texte[i]))) ++i;
    const auto debut = i;
    while (i < texte.size() && !std::isspace(static_cast<unsigned char>(texte[i]))) ++i;
    if (i > debut) resultat.emplace_back(texte.substr(debut, i - debut));
  }
  return resultat;
}

ReponseFichier reponseTexte(int statut, std::string corps) {
  ReponseFichier reponse;
  reponse.statut = statut;
  reponse.typeContenu = "text/plain";
  reponse.corps = std::move(corps);
  return reponse;
}

std::string minuscules(std::string texte) {
  std::transform(texte.begin(), texte.end(), texte.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return texte;
}

}  // namespace

std::optional<std::string> decoderPourcent(std::string_view texte) {
  std::string resultat;
  resultat.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] != '%') {
      resultat.push_back(texte[i]);
      continue;
    }
    // Both digits must exist: in "%41" i + 2 is 2, below the size 3, while "%4" is refused.
    if (i + 2 >= texte.size()) return std::nullopt;
    const int fort = valeurHexa(texte[i + 1]);
    const int faible = valeurHexa(texte[i + 2]);
    if (fort < 0 || faible < 0) return std::nullopt;
    resultat.push_back(static_cast<char>(fort * 16 + faible));
    // Skips the two digits, so decoded text is never decoded again: "%2541" gives "%41", not "A".
    i += 2;
  }
  return resultat;
}

Resultat<const Entree*> resoudre(const Table& table, std::string_view cheminRequete) {
  // Done before decoding, so only a literal "/" is dropped here; a final "%2F" stays part of the
  // path.
  if (!cheminRequete.empty() && cheminRequete.back() == '/') cheminRequete.remove_suffix(1);
  auto decode = decoderPourcent(cheminRequete);
  if (!decode) return erreur("malformed percent escape in path");
  std::string_view chemin = *decode;
  if (!chemin.empty() && chemin.front() == '/') chemin.remove_prefix(1);
  // Copies the text with its leading "/", the form of the table's keys. Both "" and "/" arrive
  // here empty and become "/index.html".
  const std::string base = chemin.empty() ? std::string("/index.html") : "/" + std::string(chemin);

  // For "/aide/" the lookups are "/aide", "/aide.html", then "/aide/index.html"; the first hit
  // wins. A ".." is compared as plain text, since the table knows only exact keys.
  for (const auto& candidat : {base, base + ".html", base + "/index.html"}) {
    if (const auto* entree = table.trouver(candidat)) return entree;
  }
  // An unknown path gets the index page rather than a 404, so a null result means the table has no
  // index at all.
  return table.trouver("/index.html");
}

std::string_view typeContenu(std::string_view chemin) {
  struct Type {
    std::string_view extension, type;
  };
  static constexpr Type TYPES[] = {
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain"},
  };
  // Extensions include their dot and match case-sensitively, so the order is free: "a.json" does
  // not end with ".js", nor does "a.mjs".
  for (const auto& t : TYPES) {
    if (finitPar(chemin, t.extension)) return t.type;
  }
  return "application/octet-stream";
}

std::string composerPolitique(std::string_view politique,
                              std::span<const std::string_view> hachagesScripts) {
  struct Directive {
    std::string nom;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  std::size_t debut = 0;
  // `<=` is harmless: `substr` accepts a start equal to the size, and the empty piece after a
  // final ";" is skipped below.
  while (debut <= politique.size()) {
    auto fin = politique.find(';', debut);
    if (fin == std::string_view::npos) fin = politique.size();
    const auto morceaux = mots(sansEspaces(politique.substr(debut, fin - debut)));
    if (!morceaux.empty()) {
      // Names are lowercased so that duplicates and "script-src" are found whatever their case;
      // sources keep theirs.
      Directive d{minuscules(morceaux.front()), {morceaux.begin() + 1, morceaux.end()}};
      const bool doublon = std::any_of(directives.begin(), directives.end(),
                                       [&](const Directive& e) { return e.nom == d.nom; });
      if (!doublon) directives.push_back(std::move(d));  // the first of a name wins
    }
    debut = fin + 1;
  }

  auto it = std::find_if(directives.begin(), directives.end(),
                         [](const Directive& d) { return d.nom == "script-src"; });
  if (it == directives.end()) {
    directives.push_back({"script-src", {}});
    // `push_back` may move the vector's storage, so the iterator is taken again. No directive may
    // be added after this, because `ajouter` writes through it.
    it = std::prev(directives.end());
  }
  const auto ajouter = [&](std::string source) {
    if (std::find(it->sources.begin(), it->sources.end(), source) == it->sources.end()) {
      it->sources.push_back(std::move(source));
    }
  };
  ajouter("'self'");
  // With the digest "abc", "script-src 'self'" becomes "script-src 'self' 'sha256-abc'": 'self'
  // was already there and is not repeated.
  for (const auto hachage : hachagesScripts) ajouter("'sha256-" + std::string(hachage) + "'");

  std::string resultat;
  for (const auto& d : directives) {
    if (!resultat.empty()) resultat += "; ";
    resultat += d.nom;
    for (const auto& s : d.sources) resultat += " " + s;
  }
  return resultat;
}

Resultat<std::string> decompresser(const Entree& entree) {
  std::string sortie(entree.tailleServie, '\0');
  // Goes in as the buffer's capacity and comes back as the number of bytes written. Data that
  // expands beyond the declared size fails to decode, and a shorter result is caught by the size
  // comparison.
  std::size_t taille = sortie.size();
  const auto etat =
      BrotliDecoderDecompress(entree.compresse.size(), entree.compresse.data(), &taille,
                              reinterpret_cast<std::uint8_t*>(sortie.data()));
  if (etat != BROTLI_DECODER_RESULT_SUCCESS || taille != entree.tailleServie) {
    return erreur("embedded file " + std::string(entree.chemin) + " is corrupt");
  }
  return sortie;
}

ReponseFichier servir(const Table& table, std::string_view politique,
                      std::string_view cheminRequete) {
  auto trouve = resoudre(table, cheminRequete);
  // An error (malformed path) and a null entry (no index) are distinct outcomes, hence 400 here
  // and 404 below.
  if (!trouve) return reponseTexte(400, trouve.erreur().message);
  const Entree* entree = trouve.valeur();
  if (!entree) return reponseTexte(404, "not found");
  auto octets = decompresser(*entree);
  if (!octets) return reponseTexte(500, octets.erreur().message);
  ReponseFichier reponse;
  reponse.corps = std::move(octets).valeur();
  // Uses the entry's path, not the requested one: "/aide" answered by "/aide.html" must be sent as
  // HTML, and so must the index page standing in for an unknown "/x.js".
  reponse.typeContenu = std::string(typeContenu(entree->chemin));
  if (reponse.typeContenu == "text/html") {
    reponse.entetes.emplace_back("Content-Security-Policy",
                                 composerPolitique(politique, table.hachagesScripts));
  }
  return reponse;
}

ReponseFichier servirAdresse(const Table* table, std::string_view politique,
                             std::string_view origine, std::string_view adresse) {
  const auto lue = lireAdresse(adresse);
  // The parse must succeed before its fields are read. Scheme and host are joined again and
  // compared exactly with `origine`, so a longer host sharing the same beginning does not pass.
  const bool bonneOrigine = lue && lue->hote && !lue->utilisateur && lue->port == -1 &&
                            lue->schema + "://" + *lue->hote == origine;
  if (!bonneOrigine) return reponseTexte(400, "bad request");
  if (!table) return reponseTexte(404, "not found");
  return servir(*table, politique, lue->chemin);
}

}  // namespace cadriciel::fichiers
