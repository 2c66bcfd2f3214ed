#!/usr/bin/python3
"""The home screen in the real program's WebKitGTK window (automation build under Xvfb,
driven through WebKitWebDriver): a shutter tile's live progress in the demonstration
household, moving a block by dragging its handle, kept after a reload, and the transitions
of the room blocks WebKit leaves undrawn."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bout_en_bout"))
from harnais import ACCUEIL_PRET, ELEMENT, EssaiPage, attendre  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI"]

# Records every change of one tile's progress strip, with its time (ms) from the start.
ENREGISTRER = """const tuile = document.querySelector(`.volet[data-volet="${arguments[0]}"]`);
const lib = tuile.querySelector('.suivi .lib'), suivi = tuile.querySelector('.suivi');
const t0 = performance.now(), releve = [];
const noter = () => {
  const e = {t: performance.now() - t0, texte: lib.textContent, visible: suivi.classList.contains('visible'),
             err: suivi.classList.contains('err')};
  const d = releve[releve.length - 1];
  if (!d || d.texte !== e.texte || d.visible !== e.visible || d.err !== e.err) releve.push(e);
};
noter();
new MutationObserver(noter).observe(tuile, {subtree: true, childList: true, characterData: true, attributes: true});
window.releveSuivi = releve;"""

ORDRE = ("const e = JSON.parse(localStorage.getItem('fv.perso.m1') || 'null');"
         "return e ? e.config.accueil.map((b) => b.id) : null;")


# Each deferred room or group block with shutters: its top in window heights from the view's,
# whether WebKit skips its contents, whether it is marked far, and its aprons' transitions.
BLOCS_DIFFERES = """return [...document.querySelectorAll('.disposition .bloc.differe')]
  .filter((b) => b.querySelector('.volet'))
  .map((b) => ({id: b.dataset.bloc, haut: b.getBoundingClientRect().top / innerHeight,
                saute: !b.querySelector('.volet').checkVisibility({contentVisibilityAuto: true}),
                loin: b.classList.contains('loin'),
                transitions: getComputedStyle(b.querySelector('.tablier')).transitionDuration}));"""


class Accueil(EssaiPage):
    programme = PROGRAMME

    @classmethod
    def preparer(cls):
        cls.web.entrer_en_demonstration()

    def actions(self, etapes):
        self.web._http("POST", f"/session/{self.web.session}/actions", {"actions": [{
            "type": "pointer", "id": "souris", "parameters": {"pointerType": "mouse"}, "actions": etapes}]})
        self.web._http("DELETE", f"/session/{self.web.session}/actions")

    def editer(self):
        self.web.cliquer(".perso-btn")
        attendre(lambda: self.web.executer("return !!document.querySelector('.barre-edition')"),
                 message="edit mode")

    def finir_l_edition(self):
        self.web.cliquer(".barre-edition .bouton.primaire")
        attendre(lambda: self.web.executer("return !document.querySelector('.barre-edition')"),
                 message="edit mode left")

    def remonter(self):
        self.web.executer("window.scrollTo(0, 0);")
        attendre(lambda: self.web.executer("return window.scrollY === 0"), message="the top of the page")

    def test_1_la_tuile_suit_la_commande(self):
        self.web.executer(ENREGISTRER, "s3")
        self.web.cliquer('.volet[data-volet="s3"] button.cmd.down')
        attendre(lambda: self.web.executer(
            "const r = window.releveSuivi; return r.length > 3 && !r[r.length - 1].visible;"), 8,
            message="the end of the command")
        releve = self.web.executer("return window.releveSuivi;")
        quand = {e["texte"]: e["t"] for e in reversed(releve) if e["visible"]}
        montres = [e["texte"] for e in releve if e["visible"]]
        self.assertEqual(montres[:3], ["Envoyé", "Reçu", "Exécuté"], releve)
        self.assertFalse(any(e["err"] for e in releve))
        self.assertGreaterEqual(quand["Reçu"] - quand["Envoyé"], 140)
        self.assertLess(quand["Reçu"] - quand["Envoyé"], 420)
        self.assertGreater(quand["Exécuté"] - quand["Reçu"], 400)
        self.assertLess(quand["Exécuté"] - quand["Reçu"], 700)
        self.assertGreater(releve[-1]["t"] - quand["Exécuté"], 2000)
        self.assertEqual(self.web.executer(
            "return document.querySelector('.volet[data-volet=\"s3\"] .derniere b').textContent"), "descendre")

    def test_2_glisser_un_bloc_par_sa_poignee(self):
        self.editer()
        # The previous test's click scrolled the page: start from the top, away from the
        # edges where a drag scrolls the page.
        self.remonter()
        avant = self.web.executer("return [...document.querySelectorAll('.grille > .bloc')]"
                                  ".map((e) => e.dataset.bloc);")
        self.assertEqual(avant[:2], ["scenes", "prochaines"])
        poignee = self.web.element('[data-bloc="prochaines"] .poignee')
        cible = self.web.element('[data-bloc="scenes"]')
        self.actions([
            {"type": "pointerMove", "origin": {ELEMENT: poignee}, "x": 0, "y": 0, "duration": 0},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerMove", "origin": "pointer", "x": 4, "y": 4, "duration": 50},
            {"type": "pointerMove", "origin": "pointer", "x": 0, "y": -10, "duration": 50},
            {"type": "pointerMove", "origin": {ELEMENT: cible}, "x": 0, "y": 0, "duration": 300},
            {"type": "pointerMove", "origin": {ELEMENT: cible}, "x": 5, "y": 2, "duration": 50},
            {"type": "pointerUp", "button": 0},
        ])
        apres = self.web.executer("return [...document.querySelectorAll('.grille > .bloc')]"
                                  ".map((e) => e.dataset.bloc);")
        self.assertEqual(apres[:2], ["prochaines", "scenes"])
        self.finir_l_edition()
        self.assertEqual(self.web.executer(ORDRE)[:2], ["prochaines", "scenes"])
        self.web.recharger(ACCUEIL_PRET)
        ids = self.web.executer("return [...document.querySelectorAll('.grille > .bloc')].map((e) => e.dataset.bloc);")
        self.assertEqual(ids[:2], ["prochaines", "scenes"])

    def test_3_un_bloc_que_webkit_ne_dessine_pas_ne_lance_aucune_transition(self):
        # WebKit draws a block only once it reaches the view: one just below is skipped, though
        # within the window's height where a block counts as near, and a transition started
        # there would wait, with its styles, until the block is drawn. The demonstration
        # household's last room ends the first window: a lower window puts it below the view.
        rect = f"/session/{self.web.session}/window/rect"
        avant = self.web._http("GET", rect)["value"]
        self.web._http("POST", rect, {"width": avant["width"], "height": 520})
        self.addCleanup(self.web._http, "POST", rect, {"width": avant["width"], "height": avant["height"]})
        self.remonter()
        blocs = []

        def verifier(moment):
            def coherents():
                blocs[:] = self.web.executer(BLOCS_DIFFERES)
                return all(b["loin"] == b["saute"] for b in blocs)

            attendre(coherents, message=f"every skipped block and only those marked far ({moment})")
            self.assertTrue([b for b in blocs if b["saute"] and b["haut"] < 2], blocs)
            for b in blocs:
                self.assertEqual(b["transitions"], "0s" if b["saute"] else "1.25s, 0.8s", (moment, b))

        verifier("at load")
        # While editing every block is drawn; after, WebKit reports only those it draws.
        self.editer()
        self.finir_l_edition()
        self.remonter()
        verifier("after editing")
        # Brought into the view, the block is drawn and its tiles move again.
        proche = next(b["id"] for b in blocs if b["saute"])
        self.web.executer(f"document.querySelector('[data-bloc=\"{proche}\"]').scrollIntoView();")

        def lui():
            return next(b for b in self.web.executer(BLOCS_DIFFERES) if b["id"] == proche)

        attendre(lambda: not lui()["loin"], message=f"{proche} drawn and near")
        self.assertEqual(lui()["transitions"], "1.25s, 0.8s")


if __name__ == "__main__":
    unittest.main(verbosity=2)
