#!/usr/bin/python3
"""The boards screen in the real program's WebKitGTK window (automation build under Xvfb,
driven through WebKitWebDriver), in the demonstration household: the board sheet reached
from the side bar, the settings sheet left with Escape, and the firmware install played
to its end."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bout_en_bout"))
from harnais import EssaiPage, attendre  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI"]
ECHAP = "\uE00C"

DIALOGUE = "return document.querySelector('[role=\"dialog\"]')?.getAttribute('aria-label') ?? null;"


class Cartes(EssaiPage):
    programme = PROGRAMME

    @classmethod
    def preparer(cls):
        cls.web.entrer_en_demonstration()
        cls.web.cliquer(".etat-carte")
        attendre(lambda: cls.web.executer("return !!document.querySelector('.ecran-cartes .fiche')"),
                 message="the boards screen")

    def texte(self, selecteur):
        return self.web.executer("return document.querySelector(arguments[0])?.textContent.trim() ?? null;", selecteur)

    def test_1_la_fiche_de_la_carte(self):
        self.assertEqual(self.texte(".entete h1"), "Cartes")
        self.assertEqual(self.texte(".fiche h2"), "Carte du salon")
        self.assertEqual(self.texte(".fiche-tete p"), "FE-A1B2C3 · Arduino Nano ESP32")
        self.assertEqual(self.texte(".fiche .pastille"), "En ligne")
        faits = self.web.executer("return [...document.querySelectorAll('.infos dd')].map((e) => e.textContent);")
        self.assertEqual(faits[0], "-58 dBm · excellent")
        self.assertEqual(faits[4:], ["500 ms", "400 ms"])

    def test_2_les_reglages_rendent_le_focus(self):
        self.web.cliquer(".boutons .bouton")
        attendre(lambda: self.web.executer(DIALOGUE) == "Réglages de la carte", message="the settings sheet")
        attendre(lambda: self.web.executer(
            "return !!document.activeElement?.closest('[role=\"dialog\"]');"), message="the focus in the sheet")
        self.web.touche(ECHAP)
        attendre(lambda: self.web.executer(DIALOGUE) is None, message="the sheet closed")
        self.assertEqual(self.web.executer("return document.activeElement?.textContent.trim();"), "Réglages")

    def test_3_installation_jouee_du_firmware(self):
        self.web.cliquer(".fiche .maj")
        attendre(lambda: self.web.executer(DIALOGUE) == "Firmware 0.2.0", message="the firmware sheet")
        self.web.cliquer("[role=\"dialog\"] footer .bouton.primaire")
        attendre(lambda: self.web.executer("return document.querySelectorAll('.etapes li.fait').length === 1;"), 8,
                 message="the download")
        attendre(lambda: self.texte(".fiche .pastille") == "Hors ligne", 5, message="the board restarting")
        attendre(lambda: self.web.executer("return document.querySelectorAll('.etapes li.fait').length === 4;"), 6,
                 message="the end of the install")
        self.assertEqual(self.texte(".fiche .pastille"), "En ligne")
        self.web.cliquer("[role=\"dialog\"] footer .bouton.primaire")
        attendre(lambda: self.web.executer(DIALOGUE) is None, message="the sheet closed")
        self.assertEqual(self.web.executer("return document.querySelectorAll('.infos dd')[2].textContent;"), "0.2.0")
        self.assertFalse(self.web.executer("return !!document.querySelector('.fiche .maj');"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
