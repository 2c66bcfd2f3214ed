"""The permission list inside the real web view: granted queries answered, window changes,
process exit and unknown keys refused, calls from an iframe or another origin refused."""
import sys
import time
import unittest

from commun import Environnement, PiloteWeb, appeler, installer_enregistreur, ouvertures, page_prete, PAGE_VERSIONS

PROGRAMME = sys.argv[1] if len(sys.argv) > 1 else None

# Run inside a frame of the page's origin: looks for the key on the top frame's global, spies
# on the top frame's fetch, JSON and object prototype while the global sends a call, then
# tries its own requests with guessed keys.
ESPIONNER_LE_HAUT = """
  const fini = arguments[0];
  const haut = window.parent;
  const global = haut.__TARVANE_BUREAU__;
  const vus = [];
  const texte = JSON.stringify;
  const fetchDuHaut = haut.fetch;
  const jsonDuHaut = haut.JSON.stringify;
  const MEMBRES = ['toJSON', 'body', 'headers', 'signal', 'credentials', 'mode', 'cache', 'redirect',
                   'referrer', 'referrerPolicy', 'integrity', 'keepalive', 'window', 'priority', 'duplex'];
  haut.fetch = (adresse, init) => { vus.push(texte(init)); return fetchDuHaut(adresse, init); };
  haut.JSON.stringify = (...a) => { const t = jsonDuHaut(...a); vus.push(t); return t; };
  for (const nom of MEMBRES)
    haut.Object.defineProperty(haut.Object.prototype, nom, {configurable: true,
      get() { vus.push(texte(Object.entries(this))); return undefined; }});
  const remettre = () => {
    for (const nom of MEMBRES) delete haut.Object.prototype[nom];
    haut.fetch = fetchDuHaut;
    haut.JSON.stringify = jsonDuHaut;
  };
  (async () => {
    try {
      await global.invoquer('plugin:window|is_visible', new haut.Object());
    } finally {
      remettre();
    }
    const cles = Object.getOwnPropertyNames(global).filter((n) => typeof global[n] === 'string' && global[n] !== 'main');
    const propres = [];
    for (const cle of ['', 'devine', '0'.repeat(64)]) {
      const r = await fetch('ipc://localhost/x', {method: 'POST', headers: {'Content-Type': 'text/plain'},
          body: JSON.stringify({cmd: 'plugin:window|is_visible', cle, args: {}})});
      propres.push(r.status + ' ' + await r.text());
    }
    fini({origine: self.origin, cles, vus, propres});
  })();
"""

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

                # A frame of another origin (an opaque one, sandboxed) is granted nothing: the
                # release page is not opened from there.
                cle = "0" * 64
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

                # An about:blank frame filled by document.write has the page's origin and reaches
                # the top frame's objects, yet reads no key and cannot pass as the top frame with
                # requests of its own; with the top frame's fetch, JSON and Object.prototype
                # replaced, the global's own requests show it nothing.
                pilote.executer("""
                  const cadre = document.createElement('iframe');
                  cadre.id = 'vierge';
                  document.body.appendChild(cadre);
                  cadre.contentDocument.open();
                  cadre.contentDocument.write('<!doctype html><p>vierge</p>');
                  cadre.contentDocument.close();
                """)
                element = pilote._http("POST", f"/session/{pilote.session}/element",
                                       {"using": "css selector", "value": "#vierge"})["value"]
                pilote._http("POST", f"/session/{pilote.session}/frame", {"id": element})
                try:
                    vierge = pilote.executer_async(ESPIONNER_LE_HAUT)
                finally:
                    pilote._http("POST", f"/session/{pilote.session}/frame/parent", {})
                self.assertEqual(vierge["origine"], "tarvane://localhost")
                self.assertEqual(vierge["cles"], [])
                self.assertEqual([v for v in vierge["vus"] if "cle" in v], [])
                for reponse in vierge["propres"]:
                    self.assertEqual(reponse, "400 plugin:window|is_visible not allowed from a frame other than the top frame")

                # Each page load has its own key, and the new page's global holds it.
                for _ in range(5):
                    pilote.executer("location.reload()")
                    page_prete(pilote)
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
