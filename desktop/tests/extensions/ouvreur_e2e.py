"""The URL opener inside the real web view: the release page opens with the default handler
(a recording one the test installs), any other address is refused, and a target="_blank"
link is handed to the opener instead of navigating."""
import sys
import time
import unittest

from commun import (Environnement, PiloteWeb, appeler, attendre, installer_enregistreur, ouvertures,
                    page_prete, PAGE_VERSIONS)

PROGRAMME = sys.argv[1] if len(sys.argv) > 1 else None

REFUSEES = [
    "https://exemple.fr/",
    PAGE_VERSIONS + "/",
    PAGE_VERSIONS + "?x=1",
    PAGE_VERSIONS + "/../../../../autre",
    PAGE_VERSIONS.upper(),
    PAGE_VERSIONS.replace("https", "HTTPS"),
    " " + PAGE_VERSIONS,
    PAGE_VERSIONS + " ",
    PAGE_VERSIONS.replace("https", "http"),
    "file:///etc/passwd",
    "smb://code.tarvane.fr/tarvane",
    "javascript:alert(1)",
    "https://code.tarvane.fr.exemple.fr/tarvane/tarvane/src/branch/versions",
]


class Ouvreur(unittest.TestCase):
    def test_ouvreur(self):
        with Environnement() as env:
            journal = installer_enregistreur(env)
            pilote = PiloteWeb(env, PROGRAMME)
            try:
                page_prete(pilote)
                depart = pilote.adresse()

                for adresse in REFUSEES:
                    r = appeler(pilote, "plugin:opener|open_url", {"url": adresse})
                    self.assertFalse(r["ok"], adresse)
                    self.assertIn("plugin:opener|open_url", r["texte"])
                self.assertFalse(appeler(pilote, "plugin:opener|open_url", {})["ok"])

                r = appeler(pilote, "plugin:opener|open_url", {"url": PAGE_VERSIONS})
                self.assertTrue(r["ok"], r)
                attendre(lambda: ouvertures(journal) == [PAGE_VERSIONS], 10, message="the default handler")

                # Links meant for a new window go to the opener; the page stays where it is.
                pilote.executer("""
                  const [adresse] = arguments;
                  for (const [id, href, cible] of [['permis', adresse, '_blank'],
                                                   ['etranger', 'https://exemple.fr/ailleurs', '_blank']]) {
                    const a = document.createElement('a');
                    a.id = id; a.href = href; a.target = cible; a.textContent = id;
                    a.style = 'display:block;position:fixed;left:10px;top:' + (id === 'permis' ? 10 : 60) +
                              'px;width:200px;height:40px;z-index:99999;background:#fff';
                    document.body.appendChild(a);
                  }
                """, PAGE_VERSIONS)
                for ident in ("permis", "etranger"):
                    element = pilote._http("POST", f"/session/{pilote.session}/element",
                                           {"using": "css selector", "value": f"#{ident}"})["value"]
                    cle = next(iter(element.values()))
                    pilote._http("POST", f"/session/{pilote.session}/element/{cle}/click", {})
                attendre(lambda: len(ouvertures(journal)) == 2, 10, message="the link handed to the opener")
                time.sleep(0.5)
                self.assertEqual(ouvertures(journal), [PAGE_VERSIONS, PAGE_VERSIONS])
                self.assertEqual(pilote.adresse(), depart)
                self.assertTrue(pilote.executer("return !!document.getElementById('permis')"))
            finally:
                pilote.fermer()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
