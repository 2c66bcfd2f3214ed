#include "pont/global.hpp"

#include <nlohmann/json.hpp>

namespace cadriciel::pont {

std::string scriptGlobal(const std::string& fenetre, const std::string& cle) {
  // dump() quotes and escapes both values for use as script literals. The script later puts cle
  // between quotes in the request without escaping it, so the key must hold no quote, backslash or
  // control character. Undefined arguments are sent as null, which lireMessage accepts.
  const nlohmann::json valeurs = {{"fenetre", fenetre}, {"cle", cle}};
  return "(() => {\n"
         "  if (Object.prototype.hasOwnProperty.call(window, '__TARVANE_BUREAU__')) return;\n"
         "  const { fenetre, cle } = " +
         valeurs.dump() +
         ";\n"
         "  const envoyer = window.fetch.bind(window);\n"
         "  const enJson = JSON.stringify;\n"
         "  const enTexte = String;\n"
         "  const encoder = encodeURIComponent;\n"
         "  const canaux = new Map();\n"
         "  let suivant = 1;\n"
         "  const bureau = Object.freeze({\n"
         "    fenetre,\n"
         "    invoquer(commande, args) {\n"
         "      const nom = enTexte(commande);\n"
         "      const corps = '{\"cmd\":' + enJson(nom) + ',\"cle\":\"' + cle + '\",\"args\":' +\n"
         "        enJson(args === undefined ? null : args) + '}';\n"
         "      return envoyer('ipc://localhost/' + encoder(nom),\n"
         "                     { __proto__: null, method: 'POST', body: corps });\n"
         "    },\n"
         "    enregistrer(rappel) { const id = suivant++; canaux.set(id, rappel); return id; },\n"
         "    retirer(id) { canaux.delete(id); },\n"
         "    recevoir(id, index, message) {\n"
         "      const rappel = canaux.get(id);\n"
         "      if (rappel) rappel(index, JSON.parse(message));\n"
         "    },\n"
         "  });\n"
         "  Object.defineProperty(window, '__TARVANE_BUREAU__', {\n"
         "    value: bureau, writable: false, enumerable: false, configurable: false });\n"
         "})();\n";
}

}  // namespace cadriciel::pont
