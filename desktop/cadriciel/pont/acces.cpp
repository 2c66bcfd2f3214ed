/*
 * Words the refusal of a call: a subframe is blamed first, otherwise the window and origin are
 * named, an empty origin as "none".
 */
#include "pont/acces.hpp"

namespace cadriciel::pont {

std::string motifRefus(std::string_view commande, const Appelant& appelant) {
  std::string motif = std::string(commande) + " not allowed";
  if (!appelant.trameSuperieure) return motif + " from a frame other than the top frame";
  motif += " for window \"" + appelant.fenetre + "\"";
  motif +=
      " and origin \"" + (appelant.origine.empty() ? std::string("none") : appelant.origine) + "\"";
  return motif;
}

}  // namespace cadriciel::pont
