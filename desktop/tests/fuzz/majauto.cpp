// Fuzz target: what the self-update reads from outside (the release feed, version texts,
// minisign signatures and keys) and the URL scope of the opener.
#include <cstdint>
#include <string>
#include <string_view>

#include "majauto/flux.hpp"
#include "majauto/minisign.hpp"
#include "majauto/versions.hpp"
#include "permissions/portee_url.hpp"

namespace {

using namespace cadriciel;

constexpr std::string_view PAGE = "https://code.tarvane.fr/tarvane/tarvane/src/branch/versions";

int signe(int n) { return (n > 0) - (n < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* octets, size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(octets), taille);

  // A feed offers only a newer version, at an https address.
  const auto offre = majauto::lire_flux(texte, "linux-x86_64", "0.7.5");
  if (offre && offre.valeur()) {
    if (!majauto::est_https(offre.valeur()->url)) __builtin_trap();
    if (majauto::comparer_versions(offre.valeur()->version, "0.7.5") <= 0) __builtin_trap();
  }

  // Versions compare as an order: each one equal to itself, the two ways opposite.
  const auto coupure = texte.find('\n');
  const auto a = texte.substr(0, coupure);
  const auto b = coupure == std::string_view::npos ? std::string_view() : texte.substr(coupure + 1);
  if (majauto::comparer_versions(a, a) != 0) __builtin_trap();
  if (signe(majauto::comparer_versions(a, b)) != -signe(majauto::comparer_versions(b, a)))
    __builtin_trap();

  // Signatures and keys, as files and as the Base64 the feed and the settings hold.
  const auto cle = majauto::lire_cle_publique(texte);
  (void)majauto::lire_cle_publique_base64(texte);
  for (const auto& signature :
       {majauto::lire_signature(texte), majauto::lire_signature_base64(texte)}) {
    if (!signature) continue;
    // A fuzzed signature never verifies under a key it was not made with.
    const majauto::ClePublique zero{};
    if (majauto::verifier(cle ? cle.valeur() : zero, signature.valeur(), {octets, taille}))
      __builtin_trap();
  }

  // The scope admits its one address, written exactly so, and nothing else.
  const std::string admises[] = {std::string(PAGE)};
  if (permissions::portee_admet(admises, texte) && texte != PAGE) __builtin_trap();
  return 0;
}
