#!/usr/bin/python3
"""How the real program ends: "Quitter" in the tray and closing the window end it with 0,
start-up failures with 101 and their exact messages on the standard error stream."""
import json
import os
import subprocess
import urllib.error
import urllib.request
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harnais import (  # noqa: E402
    ECHECS_AU_LANCEMENT, Environnement, attendre, port_libre, verifier_echec_au_lancement)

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
        with Environnement() as env:
            for etape, message in ECHECS_AU_LANCEMENT:
                with self.subTest(etape=etape):
                    code, _, erreurs = fin(env.lancer(ESSAI, {"TARVANE_ESSAI_ECHEC": etape}))
                    verifier_echec_au_lancement(self, code, erreurs, message)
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

    def test_seul_le_programme_d_essai_accepte_l_automatisation(self):
        """WebKitWebDriver attached to the running program gets a session from the automation
        build at once, and none from the release program."""
        for programme, attendu in [(ESSAI, True), (RELEASE, False)]:
            with self.subTest(programme=os.path.basename(programme)), Environnement(veilleur=False) as env:
                inspecteur = port_libre()
                env.lancer(programme, {"WEBKIT_INSPECTOR_SERVER": f"127.0.0.1:{inspecteur}"})
                env.fenetre_x()
                port = port_libre()
                pilote = subprocess.Popen(["WebKitWebDriver", f"--port={port}", f"--target=127.0.0.1:{inspecteur}"],
                                          env=env.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                env.enfants.append(pilote)
                attendre(lambda: urllib.request.urlopen(f"http://127.0.0.1:{port}/status", timeout=2).status == 200,
                         10, message="WebKitWebDriver")
                demande = urllib.request.Request(
                    f"http://127.0.0.1:{port}/session", method="POST", headers={"Content-Type": "application/json"},
                    data=json.dumps({"capabilities": {"alwaysMatch": {}}}).encode())
                try:
                    with urllib.request.urlopen(demande, timeout=5) as r:
                        session = r.status == 200
                except (urllib.error.URLError, TimeoutError):
                    session = False
                self.assertEqual(session, attendu)


if __name__ == "__main__":
    unittest.main(verbosity=2)
