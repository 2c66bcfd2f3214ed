#!/usr/bin/python3
"""How the real program ends: "Quitter" in the tray and closing the window end it with 0,
start-up failures with 101 and their exact messages on the standard error stream."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harnais import Environnement, attendre  # noqa: E402

RELEASE = os.environ["TARVANE"]
ESSAI = os.environ["TARVANE_ESSAI"]


def fin(programme, delai=20):
    return programme.fin(delai)


class Sortie(unittest.TestCase):
    def test_quitter_depuis_la_barre(self):
        with Environnement() as env:
            programme = env.lancer(RELEASE)
            nom, chemin = env.element_enregistre()
            chemin_menu, entrees = env.menu(nom, chemin)
            quitter = next(i for i, p in entrees if p.get("label") == "Quitter")
            env.fenetre_x()
            env.cliquer(nom, chemin_menu, quitter, sortie_attendue=True)
            code, _, erreurs = fin(programme)
            self.assertEqual(code, 0, erreurs)
            self.assertNotIn("erreur au lancement", erreurs)

    def test_fermer_la_fenetre_termine_malgre_la_barre(self):
        with Environnement() as env:
            programme = env.lancer(RELEASE)
            env.element_enregistre()  # the tray icon exists
            env.fermer_fenetre(env.fenetre_x())
            code, _, erreurs = fin(programme)
            self.assertEqual(code, 0, erreurs)

    def test_echecs_au_lancement(self):
        cas = [
            ("contexte", "forced failure of the compiled-in context (test build)\n"
                         "the generated context failed during its creation\n"),
            ("construction", "erreur au lancement de Tarvane: the context holds no embedded files\n"),
            ("fil", "unable to create thread with 8MiB stack: "),
            ("installation", "Failed to setup app: forced failure of the setup hook (test build)\n"),
        ]
        with Environnement() as env:
            for etape, message in cas:
                with self.subTest(etape=etape):
                    code, _, erreurs = fin(env.lancer(ESSAI, {"TARVANE_ESSAI_ECHEC": etape}))
                    self.assertEqual(code, 101)
                    if message.endswith("\n"):
                        self.assertEqual(erreurs, message)
                    else:
                        self.assertTrue(erreurs.startswith(message), erreurs)
                        self.assertEqual(erreurs.count("\n"), 1, erreurs)
                    if etape != "installation":  # the setup hook runs once the window exists
                        fenetres = subprocess.run(["xdotool", "search", "--name", "Tarvane"], env=env.env,
                                                  capture_output=True, text=True).stdout
                        self.assertEqual(fenetres, "")  # nothing was shown

    def test_sans_affichage(self):
        with Environnement(veilleur=False) as env:
            env.env.pop("DISPLAY")
            code, _, erreurs = fin(env.lancer(RELEASE))
            self.assertEqual(code, 101)
            self.assertTrue(erreurs.startswith("erreur au lancement de Tarvane: cannot open display"), erreurs)

    def test_le_programme_livre_n_a_pas_les_crochets_d_essai(self):
        with Environnement() as env:
            programme = env.lancer(RELEASE, {"TARVANE_ESSAI_ECHEC": "contexte"})
            env.fermer_fenetre(env.fenetre_x())
            code, _, erreurs = fin(programme)
            self.assertEqual(code, 0, erreurs)


if __name__ == "__main__":
    unittest.main(verbosity=2)
