// Build tool: turns the built web folder into a C++ table of Brotli-compressed files with
// the SHA-256 digest of every script, and the program's icon into RGBA bytes.
//
//   cadriciel-empaqueter --dossier <web/dist> --sortie <table.cpp> --espace <namespace>
//                        [--icone <32x32.png>] [--resume <sizes.json>] [--exclure <sub-folder>]…
//
// A sub-folder given with --exclure (relative to the web folder, for instance assets/android)
// stays out of the table: files only another host of the same web build loads.
#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Fichier {
  std::string cle;
  std::string octets;
  std::string compresse;
};

[[noreturn]] void echouer(const std::string& message) {
  std::cerr << "cadriciel-empaqueter: " << message << "\n";
  std::exit(1);
}

std::string lire(const fs::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  if (!flux) echouer("cannot read " + chemin.string());
  std::ostringstream tout;
  tout << flux.rdbuf();
  return tout.str();
}

std::string compresser(const std::string& octets) {
  std::string sortie(BrotliEncoderMaxCompressedSize(octets.size()) + 64, '\0');
  std::size_t taille = sortie.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             octets.size(), reinterpret_cast<const std::uint8_t*>(octets.data()),
                             &taille, reinterpret_cast<std::uint8_t*>(sortie.data()))) {
    echouer("Brotli compression failed");
  }
  sortie.resize(taille);
  return sortie;
}

std::string hachage(const std::string& octets) {
  unsigned char empreinte[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(empreinte, reinterpret_cast<const unsigned char*>(octets.data()),
                     octets.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, empreinte, sizeof empreinte,
                    sodium_base64_VARIANT_ORIGINAL);
  return base64;
}

bool estScript(const std::string& cle) {
  const auto fin = [&](const std::string& e) {
    return cle.size() >= e.size() && cle.compare(cle.size() - e.size(), e.size(), e) == 0;
  };
  return fin(".js") || fin(".mjs");
}

void octetsCpp(std::ostream& sortie, const std::string& octets) {
  static constexpr char HEXA[] = "0123456789abcdef";
  std::string ligne;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    const auto o = static_cast<unsigned char>(octets[i]);
    ligne += "0x";
    ligne += HEXA[o >> 4];
    ligne += HEXA[o & 15];
    ligne += ',';
    if (i % 24 == 23) {
      sortie << ligne << '\n';
      ligne.clear();
    }
  }
  sortie << ligne << '\n';
}

std::string texteCpp(const std::string& texte) {
  std::string resultat = "\"";
  for (const unsigned char c : texte) {
    if (c == '"' || c == '\\') {
      resultat += '\\';
      resultat += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char tampon[8];
      std::snprintf(tampon, sizeof tampon, "\\%03o", c);
      resultat += tampon;
    } else {
      resultat += static_cast<char>(c);
    }
  }
  return resultat + "\"";
}

std::string icone(const std::string& chemin) {
  GError* e = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(chemin.c_str(), &e);
  if (!image) {
    const std::string message = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    echouer("cannot read the icon " + chemin + ": " + message);
  }
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(image) ? GDK_PIXBUF(g_object_ref(image))
                                                    : gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0);
  g_object_unref(image);
  const int l = gdk_pixbuf_get_width(rgba), h = gdk_pixbuf_get_height(rgba);
  if (l != 32 || h != 32 || gdk_pixbuf_get_bits_per_sample(rgba) != 8) {
    g_object_unref(rgba);
    echouer("the icon must be 32 x 32 with 8 bits per channel");
  }
  const int pas = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  std::string octets;
  for (int y = 0; y < h; ++y)
    octets.append(reinterpret_cast<const char*>(pixels + y * pas), static_cast<std::size_t>(l) * 4);
  g_object_unref(rgba);
  return octets;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  std::vector<std::string> exclus;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--exclure")
      exclus.push_back("/" + fs::path(argv[i + 1]).lexically_normal().generic_string() + "/");
    else
      options[argv[i]] = argv[i + 1];
  }
  if (!options.count("--dossier") || !options.count("--sortie") || !options.count("--espace")) {
    echouer(
        "usage: --dossier <dir> --sortie <file.cpp> --espace <namespace> [--icone <png>] [--resume "
        "<json>] [--exclure <sub-folder>]...");
  }
  if (sodium_init() < 0) echouer("libsodium failed to start");
  const fs::path dossier = options["--dossier"];
  if (!fs::is_directory(dossier))
    echouer(dossier.string() + " is not a folder: build the web interface first");

  std::vector<Fichier> fichiers;
  for (const auto& e : fs::recursive_directory_iterator(dossier)) {
    if (!e.is_regular_file()) continue;
    auto cle = "/" + fs::relative(e.path(), dossier).generic_string();
    if (std::any_of(exclus.begin(), exclus.end(),
                    [&](const std::string& x) { return cle.starts_with(x); }))
      continue;
    auto octets = lire(e.path());
    auto compresse = compresser(octets);
    fichiers.push_back({std::move(cle), std::move(octets), std::move(compresse)});
  }
  if (fichiers.empty()) echouer(dossier.string() + " is empty: build the web interface first");
  std::sort(fichiers.begin(), fichiers.end(),
            [](const Fichier& a, const Fichier& b) { return a.cle < b.cle; });
  if (std::none_of(fichiers.begin(), fichiers.end(),
                   [](const Fichier& f) { return f.cle == "/index.html"; })) {
    echouer(dossier.string() + " has no index.html");
  }

  std::ostringstream sortie;
  sortie << "// Generated by cadriciel-empaqueter from " << dossier.generic_string()
         << ". Do not edit.\n"
         << "#include <string_view>\n\n#include \"fichiers/table.hpp\"\n\n"
         << "namespace " << options["--espace"] << " {\nnamespace {\n\n";
  for (std::size_t i = 0; i < fichiers.size(); ++i) {
    sortie << "// " << fichiers[i].cle << "\nconstexpr unsigned char F" << i << "[] = {\n";
    octetsCpp(sortie, fichiers[i].compresse);
    sortie << "};\n\n";
  }
  sortie << "constexpr cadriciel::fichiers::Entree ENTREES[] = {\n";
  std::size_t compresse = 0, servi = 0;
  for (std::size_t i = 0; i < fichiers.size(); ++i) {
    sortie << "    {" << texteCpp(fichiers[i].cle) << ", F" << i << ", "
           << fichiers[i].octets.size() << "},\n";
    compresse += fichiers[i].compresse.size();
    servi += fichiers[i].octets.size();
  }
  sortie << "};\n\nconstexpr std::string_view HACHAGES[] = {\n";
  std::size_t scripts = 0;
  for (const auto& f : fichiers) {
    if (!estScript(f.cle)) continue;
    sortie << "    " << texteCpp(hachage(f.octets)) << ",  // " << f.cle << "\n";
    ++scripts;
  }
  if (scripts == 0) sortie << "    \"\",\n";
  sortie << "};\n\n}  // namespace\n\n"
         << "extern const cadriciel::fichiers::Table TABLE;\n"
         << "const cadriciel::fichiers::Table TABLE{ENTREES, std::span<const "
            "std::string_view>(HACHAGES, "
         << scripts << ")};\n";
  if (options.count("--icone")) {
    const auto rgba = icone(options["--icone"]);
    sortie << "\nextern const unsigned char ICONE_RGBA[" << rgba.size()
           << "];\nconst unsigned char ICONE_RGBA[" << rgba.size() << "] = {\n";
    octetsCpp(sortie, rgba);
    sortie << "};\n";
  }
  sortie << "\n}  // namespace " << options["--espace"] << "\n";

  // Write only when the text changed, so that an unchanged web build recompiles nothing.
  const fs::path cible = options["--sortie"];
  const auto texte = sortie.str();
  if (!fs::exists(cible) || lire(cible) != texte) {
    std::ofstream(cible, std::ios::binary) << texte;
  }
  if (options.count("--resume")) {
    std::ofstream(options["--resume"])
        << "{\"fichiers\": " << fichiers.size() << ", \"scripts\": " << scripts
        << ", \"compresse\": " << compresse << ", \"servi\": " << servi << "}\n";
  }
  return 0;
}
