#!/usr/bin/python3
"""The application frame in the real program under Xvfb: the tray's "▲ Tout monter" does
nothing on the sign-in screen, and in the demonstration commands every shutter, with the
journal entry "Tous · monter (barre système)"."""
import os
import sys
import time
import unittest

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "bout_en_bout"))
from harnais import Environnement, PiloteWeb, attendre  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI_CADRE"]

# Counts the raw tray events the page receives, beside the frame's own listener.
ECOUTER = """const fin = arguments[arguments.length - 1];
window.__cadre.evenements()
  .then(({ ecouter }) => ecouter('commande-rapide', (e) => { window.__recues.push(e.payload); }))
  .then(() => { window.__recues = window.__recues || []; fin(true); }, (e) => fin(String(e)));
window.__recues = [];"""

ETAT = """const { etat } = window.__cadre;
return {
  connecte: etat.connecte,
  mode: etat.mode,
  recues: window.__recues,
  volets: etat.volets.map((v) => [v.id, v.derniere && v.derniere.action, v.derniere && v.derniere.source,
                                  v.derniere ? v.derniere.le : 0]),
  journal: etat.journal.slice(0, 3).map((e) => [e.texte, e.etat, e.source]),
  suivis: Object.keys(etat.suivis).length,
  application: document.querySelector('aside.cote') !== null,
  chargement: document.querySelector('.chargement') !== null,
};"""

CLIQUER = """const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0]);
if (!b) return false;
b.click();
return true;"""

LIBELLE = "Tous · monter (barre système)"


class Cadre(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.env = Environnement().__enter__()
        try:
            cls.web = PiloteWeb(cls.env, PROGRAMME)
            cls.nom, cls.chemin = cls.env.element_enregistre()
            cls.chemin_menu, entrees = cls.env.menu(cls.nom, cls.chemin)
            cls.monter = next(i for i, p in entrees if p.get("label") == "▲ Tout monter")
            attendre(lambda: cls.web.executer("return !!window.__cadre && "
                                              "[...document.querySelectorAll('h2')]"
                                              ".some((h) => h.textContent === 'Connexion')"),
                     message="the sign-in screen")
            reponse = cls.web.executer_async(ECOUTER)
            if reponse is not True:
                raise AssertionError(f"cannot listen to the tray: {reponse}")
        except BaseException:
            cls.env.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.web.fermer()
        cls.env.__exit__(None, None, None)

    def etat(self):
        return self.web.executer(ETAT)

    def test_monter_depuis_la_barre(self):
        # On the sign-in screen the event arrives and the frame ignores it.
        avant = self.etat()
        self.assertFalse(avant["connecte"])
        self.env.cliquer(self.nom, self.chemin_menu, self.monter)
        attendre(lambda: self.etat()["recues"] == ["monter"], message="the event in the page")
        time.sleep(1.5)  # longer than a simulated command takes to start
        apres = self.etat()
        self.assertFalse(apres["connecte"])
        self.assertEqual(apres["suivis"], 0)
        self.assertEqual(apres["volets"], avant["volets"])
        self.assertEqual(apres["journal"], avant["journal"])

        # In the demonstration, every shutter is commanded and the journal names the tray.
        self.assertTrue(self.web.executer(CLIQUER, "Essayer la démonstration"))
        attendre(lambda: (lambda e: e["application"] and not e["chargement"])(self.etat()),
                 message="the application")
        demo = self.etat()
        self.assertEqual(demo["mode"], "demo")
        self.assertGreater(len(demo["volets"]), 1)
        self.env.cliquer(self.nom, self.chemin_menu, self.monter)

        def tous_montes():
            e = self.etat()
            return all(action == "monter" and source == "bureau" and le > depart
                       for (_, action, source, le), (_, _, _, depart) in zip(e["volets"], demo["volets"]))
        attendre(tous_montes, delai=20, message="every shutter raised")
        attendre(lambda: self.etat()["journal"][0] == [LIBELLE, "ok", "bureau"], delai=20,
                 message="the journal entry")
        self.assertEqual(self.etat()["recues"], ["monter", "monter"])

        # The entry as the member reads it on the journal screen.
        self.assertTrue(self.web.executer(CLIQUER, "Journal"))
        attendre(lambda: LIBELLE in self.web.executer("return document.querySelector('main').innerText"),
                 message="the entry on the journal screen")


if __name__ == "__main__":
    unittest.main(verbosity=2)
