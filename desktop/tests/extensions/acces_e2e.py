"""The permission list inside the real web view: granted queries answered, window changes,
process exit and unknown keys refused, calls from an iframe or another origin refused."""
import sys
import time
import unittest

from commun import Environnement, PiloteWeb, appeler, installer_enregistreur, ouvertures, page_prete, PAGE_VERSIONS

PROGRAMME = sys.argv[1] if len(sys.argv) > 1 else None

# Posts three malformed bridge requests in turn; answers what came back for each.
POSTER_MAL_FORMES = """
  const [mode, fini] = arguments;
  const emission = (charge) => '{"cmd":"plugin:event|emit","cle":"","args":' +
      '{"evenement":"x","charge":' + charge + '}}';
  const corps = [emission('['.repeat(300000) + ']'.repeat(300000)),
                 emission('['.repeat(30000) + ']'.repeat(30000)),
                 emission('[' + '[],'.repeat(11000000) + '[]]')];
  (async () => {
    const reponses = [];
    for (const body of corps) {
      try {
        const r = await fetch('ipc://localhost/x', {method: 'POST', mode, body,
                                                    headers: {'Content-Type': 'text/plain'}});
        reponses.push(mode === 'cors' ? r.status + ' ' + await r.text() : r.type);
      } catch (e) {
        reponses.push('fetch: ' + e);
      }
    }
    fini(reponses);
  })();
"""


class Acces(unittest.TestCase):
    def test_acces(self):
        with Environnement() as env:
            journal = installer_enregistreur(env)
            pilote = PiloteWeb(env, PROGRAMME)
            try:
                page_prete(pilote)

                for commande, attendu in [("plugin:window|is_maximized", "false"),
                                          ("plugin:window|is_visible", "true"),
                                          ("plugin:window|title", '"Tarvane"'),
                                          ("plugin:app|version", '"0.7.5"'),
                                          ("plugin:app|name", None)]:
                    r = appeler(pilote, commande)
                    self.assertTrue(r["ok"], f"{commande}: {r}")
                    if attendu is not None:
                        self.assertEqual(r["texte"], attendu, commande)

                # Granted but not built by this framework: a clear "not supported".
                r = appeler(pilote, "plugin:menu|new")
                self.assertFalse(r["ok"])
                self.assertIn("plugin:menu|new", r["texte"])
                self.assertIn("not supported", r["texte"])

                taille = appeler(pilote, "plugin:window|inner_size")["texte"]
                for commande, args in [("plugin:window|set_size", {"value": {"Logical": {"width": 400, "height": 400}}}),
                                       ("plugin:window|hide", {}),
                                       ("plugin:window|close", {}),
                                       ("plugin:process|exit", {"code": 3}),
                                       ("plugin:app|exit", {}),
                                       ("plugin:log|log", {"message": "x"}),
                                       ("plugin:shell|execute", {"program": "sh"}),
                                       ("plugin:opener|open_path", {"path": "/etc/passwd"})]:
                    r = appeler(pilote, commande, args)
                    self.assertFalse(r["ok"], commande)
                    self.assertIn(commande, r["texte"])
                    self.assertIn("not allowed", r["texte"])
                # Nothing of it ran: the window is there, same size, and still answers.
                time.sleep(0.3)
                self.assertEqual(appeler(pilote, "plugin:window|is_visible")["texte"], "true")
                # The same bodies from the top frame are refused with a clear error.
                self.assertEqual(pilote.executer_async(POSTER_MAL_FORMES, "cors"),
                                 ["400 bridge message too large", "400 bridge message nests too deeply",
                                  "400 bridge message too large"])
                self.assertEqual(appeler(pilote, "plugin:window|inner_size")["texte"], taille)

                # An iframe of the program's own page gets no desktop global, and its calls,
                # made with its own fetch, are refused however the key is guessed.
                resultat = pilote.executer_async("""
                  const [adresse, fini] = arguments;
                  const cadre = document.createElement('iframe');
                  cadre.src = 'index.html';
                  cadre.onload = async () => {
                    const fenetre = cadre.contentWindow;
                    const essais = [['plugin:window|is_maximized', {}, ''],
                                    ['plugin:opener|open_url', {url: adresse}, 'devine']];
                    const reponses = [];
                    for (const [cmd, args, cle] of essais) {
                      try {
                        const r = await fenetre.fetch('ipc://localhost/' + encodeURIComponent(cmd), {method: 'POST',
                            headers: {'Content-Type': 'text/plain'}, body: JSON.stringify({cmd, cle, args})});
                        reponses.push({ok: r.ok, texte: await r.text()});
                      } catch (e) {
                        reponses.push({ok: false, texte: 'fetch: ' + e});
                      }
                    }
                    fini({reponses, global: fenetre.__TARVANE_BUREAU__ !== undefined});
                  };
                  document.body.appendChild(cadre);
                """, PAGE_VERSIONS)
                self.assertFalse(resultat["global"], "the desktop global must not reach an iframe")
                for (commande, reponse) in zip(["plugin:window|is_maximized", "plugin:opener|open_url"],
                                               resultat["reponses"]):
                    self.assertFalse(reponse["ok"], reponse)
                    self.assertIn(commande, reponse["texte"])
                    self.assertIn("other than the top frame", reponse["texte"])

                # A frame of another origin (an opaque one, sandboxed), even holding the key,
                # is granted nothing: the release page is not opened from there.
                cle = pilote.executer("return window.__TARVANE_BUREAU__.cle")
                pilote.executer_async("""
                  const fini = arguments[0];
                  const cadre = document.createElement('iframe');
                  cadre.id = 'opaque';
                  cadre.setAttribute('sandbox', 'allow-scripts');
                  cadre.src = 'index.html';
                  cadre.onload = () => fini(true);
                  document.body.appendChild(cadre);
                """)
                element = pilote._http("POST", f"/session/{pilote.session}/element",
                                       {"using": "css selector", "value": "#opaque"})["value"]
                pilote._http("POST", f"/session/{pilote.session}/frame", {"id": element})
                try:
                    self.assertEqual(pilote.executer("return self.origin"), "null")
                    self.assertFalse(pilote.executer("return '__TARVANE_BUREAU__' in window"))
                    r = pilote.executer_async("""
                      const [cle, adresse, fini] = arguments;
                      const cmd = 'plugin:opener|open_url';
                      fetch('ipc://localhost/' + encodeURIComponent(cmd), {method: 'POST',
                            headers: {'Content-Type': 'text/plain'},
                            body: JSON.stringify({cmd, cle, args: {url: adresse}})})
                        .then(async r => fini({ok: r.ok, texte: await r.text()}))
                        .catch(e => fini({ok: false, texte: 'fetch: ' + e}));
                    """, cle, PAGE_VERSIONS)
                    self.assertFalse(r["ok"], r)

                    # Malformed bodies from there (whose answers that origin may not read):
                    # nesting hundreds of thousands deep, nesting deeper than allowed within
                    # the size cap, and megabytes of tiny arrays. The program goes on.
                    self.assertEqual(pilote.executer_async(POSTER_MAL_FORMES, "no-cors"), ["opaque"] * 3)
                finally:
                    pilote._http("POST", f"/session/{pilote.session}/frame/parent", {})
                self.assertEqual(appeler(pilote, "plugin:window|is_visible")["texte"], "true")

                # A call without the top frame's key is refused too.
                r = pilote.executer_async("""
                  const fini = arguments[0];
                  fetch('ipc://localhost/x', {method: 'POST', headers: {'Content-Type': 'text/plain'},
                        body: JSON.stringify({cmd: 'plugin:window|is_maximized', cle: 'devine', args: {}})})
                    .then(async r => fini({ok: r.ok, texte: await r.text()}));
                """)
                self.assertFalse(r["ok"])
                self.assertIn("plugin:window|is_maximized", r["texte"])
                time.sleep(0.5)
                self.assertEqual(ouvertures(journal), [])
            finally:
                pilote.fermer()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
