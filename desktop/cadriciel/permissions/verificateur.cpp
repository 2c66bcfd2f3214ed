/*
 * Decides a bridge call in entree: denied keys first, then a binary search among the allowed ones,
 * then frame, origin and window; verifier turns that result into a Decision. The table is held by
 * reference and the pointer returned by entree points into it, so the table must outlive both.
 */
#include "permissions/verificateur.hpp"

#include <algorithm>

namespace cadriciel::permissions {

Verificateur::Verificateur(const TableResolue& table, std::string origine_locale)
    : table_(table), origine_locale_(std::move(origine_locale)) {}

Resultat<const Entree*> Verificateur::entree(std::string_view commande,
                                             const pont::Appelant& appelant) const {
  const std::string cle(commande);
  if (std::find(table_.refusees.begin(), table_.refusees.end(), cle) != table_.refusees.end())
    return erreur(cle + " denied for window \"" + appelant.fenetre + "\"");
  // Requires autorisees to be sorted by key; out of order, a granted key could be missed. The
  // search gives the first key not less than the one sought, hence the equality test that follows.
  const auto trouvee =
      std::lower_bound(table_.autorisees.begin(), table_.autorisees.end(), commande,
                       [](const Entree& e, std::string_view cherchee) { return e.cle < cherchee; });
  if (trouvee == table_.autorisees.end() || trouvee->cle != commande)
    return erreur(pont::motifRefus(commande, appelant));
  // The origin is compared as text: the web view reports it in its one serialised form.
  const bool locale =
      trouvee->locale && !origine_locale_.empty() && appelant.origine == origine_locale_;
  const bool fenetre = std::find(trouvee->fenetres.begin(), trouvee->fenetres.end(),
                                 appelant.fenetre) != trouvee->fenetres.end();
  if (!appelant.trameSuperieure || !locale || !fenetre)
    return erreur(pont::motifRefus(commande, appelant));
  return &*trouvee;
}

pont::Decision Verificateur::verifier(std::string_view commande,
                                      const pont::Appelant& appelant) const {
  auto resultat = entree(commande, appelant);
  if (!resultat) return pont::Decision::refuser(resultat.erreur().message);
  return pont::Decision::autoriser();
}

}  // namespace cadriciel::permissions
