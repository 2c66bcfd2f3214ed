"""The URL opener inside the real web view: the release page opens with the default handler
(a recording one the test installs), any other address is refused, and a target="_blank"
link is handed to the opener instead of navigating."""
import sys
import time
import unittest

from commun import (Environnement, PiloteWeb, appeler, attendre, environnement_ouverture,
                    installer_enregistreur, ouvertures, page_prete, PAGE_VERSIONS)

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
                # What the program put in its environment for its own start is not handed on.
                lu = environnement_ouverture(journal)
                self.assertEqual({v: lu.get(v) for v in ("GDK_GL", "WEBKIT_DISABLE_DMABUF_RENDERER")},
                                 {"GDK_GL": None, "WEBKIT_DISABLE_DMABUF_RENDERER": None})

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

                # Which clicks the link script hands over (it cancels their navigation; the
                # opener's answer is seen in what opens), and which it leaves alone.
                remis = pilote.executer("""
                  const [page] = arguments;
                  const cliquer = (href, cible, options) => {
                    const a = document.createElement('a');
                    a.href = href;
                    if (cible !== null) a.target = cible;
                    document.body.appendChild(a);
                    const suivi = a.dispatchEvent(new MouseEvent('click',
                        Object.assign({bubbles: true, cancelable: true, button: 0}, options)));
                    a.remove();
                    return !suivi;
                  };
                  const cas = {};
                  const essayer = (nom, ...args) => { cas[nom] = cliquer(...args); };
                  essayer('ctrl', page, null, {ctrlKey: true});
                  essayer('shift', page, null, {shiftKey: true});
                  essayer('mailto', 'mailto:equipe@tarvane.fr', '_blank', {});
                  essayer('tel', 'tel:+33100000000', '_blank', {});
                  essayer('meta', page, '_blank', {metaKey: true});
                  essayer('alt', page, '_blank', {altKey: true});
                  essayer('milieu', page, '_blank', {button: 1});
                  essayer('sans cible', '#ancre', null, {});
                  essayer('autre cible', '#ancre', '_self', {});
                  essayer('javascript', 'javascript:void(0)', '_blank', {});
                  essayer('data', 'data:text/html,x', '_blank', {});
                  const base = document.createElement('base');
                  base.target = '_blank';
                  document.head.appendChild(base);
                  essayer('base _blank', page, null, {});
                  base.remove();
                  return cas;
                """, PAGE_VERSIONS)
                self.assertEqual(remis, {
                    "ctrl": True, "shift": True, "mailto": True, "tel": True,
                    "meta": False, "alt": False, "milieu": False, "sans cible": False, "autre cible": False,
                    "javascript": False, "data": False, "base _blank": True})
                # The admitted ones were opened; mailto and tel are outside the URL scope.
                attendre(lambda: len(ouvertures(journal)) == 5, 10, message="three more openings")
                time.sleep(0.5)
                self.assertEqual(ouvertures(journal), [PAGE_VERSIONS] * 5)
                # The clicks left alone did their usual thing (the in-page anchor).
                self.assertEqual(pilote.adresse(), depart + "#ancre")
            finally:
                pilote.fermer()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
