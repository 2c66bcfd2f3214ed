#!/usr/bin/python3
"""The application frame in the real program under Xvfb: the tray's "▲ Tout monter" does
nothing on the sign-in screen, and in the demonstration commands every shutter, with the
journal entry "Tous · monter (barre système)". Read through the page as a member sees it."""
import os
import sys
import time
import unittest

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "bout_en_bout"))
from harnais import EssaiPage, attendre, ecouter_dans_la_page, recus  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI"]
DIST = os.environ["TARVANE_WEB_DIST"]

ETAT = """return {
  connexion: [...document.querySelectorAll('h2')].some((h) => h.textContent === 'Connexion'),
  application: document.querySelector('aside.cote') !== null,
  chargement: document.querySelector('.chargement') !== null,
  connecte: localStorage.getItem('fv.connecte'),
  mode: localStorage.getItem('fv.mode'),
  texte: document.body.innerText,
};"""

# Notes, for each shutter tile of the home screen, whether its progress strip shows from now on.
SUIVRE = """window.__suivis = {};
for (const tuile of document.querySelectorAll('.volet[data-volet]')) {
  const id = tuile.dataset.volet, suivi = tuile.querySelector('.suivi');
  window.__suivis[id] = false;
  new MutationObserver(() => { if (suivi.classList.contains('visible')) window.__suivis[id] = true; })
    .observe(suivi, {attributes: true});
}
return Object.keys(window.__suivis);"""

VOLETS = """return [...document.querySelectorAll('.volet[data-volet]')].map((t) =>
  [t.dataset.volet, window.__suivis[t.dataset.volet], t.querySelector('.derniere b')?.textContent ?? null]);"""

JOURNAL = """return [...document.querySelectorAll('main .entree')].map((e) =>
  [e.querySelector('p').textContent, e.querySelector('small').textContent,
   e.querySelector('small .ok') !== null]);"""

CLIQUER = """const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0]);
if (!b) return false;
b.click();
return true;"""

LIBELLE = "Tous · monter (barre système)"
MONTER = ["commande-rapide", "monter"]


class Cadre(EssaiPage):
    programme = PROGRAMME

    @classmethod
    def preparer(cls):
        cls.nom, cls.chemin = cls.env.element_enregistre()
        cls.chemin_menu, entrees = cls.env.menu(cls.nom, cls.chemin)
        cls.monter = next(i for i, p in entrees if p.get("label") == "▲ Tout monter")
        attendre(lambda: cls.web.executer(ETAT)["connexion"], message="the sign-in screen")
        # The raw tray events the page receives, beside the frame's own listener.
        ecouter_dans_la_page(cls.web, DIST, "commande-rapide")

    def etat(self):
        return self.web.executer(ETAT)

    def test_monter_depuis_la_barre(self):
        # On the sign-in screen the event arrives and the frame ignores it.
        avant = self.etat()
        self.assertIsNone(avant["connecte"])
        self.env.cliquer(self.nom, self.chemin_menu, self.monter)
        attendre(lambda: recus(self.web) == [MONTER], message="the event in the page")
        time.sleep(1.5)  # longer than a simulated command takes to start
        apres = self.etat()
        self.assertTrue(apres["connexion"])
        self.assertFalse(apres["application"])
        self.assertEqual((apres["connecte"], apres["mode"]), (avant["connecte"], avant["mode"]))
        self.assertEqual(apres["texte"], avant["texte"])

        # In the demonstration, every shutter is commanded and the journal names the tray.
        self.assertTrue(self.web.executer(CLIQUER, "Essayer la démonstration"))
        attendre(lambda: (lambda e: e["application"] and not e["chargement"])(self.etat()),
                 message="the application")
        self.assertEqual(self.etat()["mode"], '"demo"')
        attendre(lambda: self.web.executer("return document.querySelectorAll('.volet[data-volet]').length > 1"),
                 message="the shutter tiles")
        self.assertGreater(len(set(self.web.executer(SUIVRE))), 1)
        self.env.cliquer(self.nom, self.chemin_menu, self.monter)

        def tous_montes():
            volets = self.web.executer(VOLETS)
            return all(suivi and action == "monter" for _, suivi, action in volets) and volets
        attendre(tous_montes, delai=20, message="every shutter raised")
        self.assertEqual(recus(self.web), [MONTER, MONTER])

        # The entry as the member reads it on the journal screen: one, from the desktop, carried out.
        self.assertTrue(self.web.executer(CLIQUER, "Journal"))

        def entrees_du_bureau():
            return [e for e in self.web.executer(JOURNAL) if e[0].endswith(LIBELLE)]
        entrees = attendre(entrees_du_bureau, delai=20, message="the entry on the journal screen")
        self.assertEqual(len(entrees), 1, entrees)
        _, details, executee = entrees[0]
        self.assertTrue(details.startswith("Bureau · "), details)
        self.assertTrue(executee, details)


if __name__ == "__main__":
    unittest.main(verbosity=2)
