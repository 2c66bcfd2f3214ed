#!/usr/bin/python3
"""The personalisation screen in the real program's WebKitGTK window (automation build under
Xvfb, driven through WebKitWebDriver): a swatch restyles the whole page at once and marks the
preset modified, a preset saved through its sheet is applied and kept after a reload, and a
hidden tab leaves the side bar live."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bout_en_bout"))
from harnais import EssaiPage, attendre  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI"]

PRET = "return !!document.querySelector('.app') && !document.querySelector('.chargement');"
TITRE = "const h = document.querySelector('main .ecran h1'); return h ? h.textContent : null;"
ACCENT = "return document.documentElement.style.getPropertyValue('--pl-accent');"
PUCE = "const p = document.querySelector('.actif-chip'); return p ? p.textContent : null;"
MES_PRESETS = "return [...document.querySelectorAll('.mes-presets li.preset .tete b')].map((b) => b.textContent);"
LIENS = "return [...document.querySelectorAll('.cote .liens button')].map((b) => b.textContent.trim());"

# The light-mode tone of the swatch "Cuivre" (#a4502a) on the default background, as the
# theme engine corrects it for contrast; Ferrow's own is #1a6e4c.
CUIVRE = "#9c4c28"
FERROW = "#1a6e4c"


class Personnaliser(EssaiPage):
    programme = PROGRAMME

    @classmethod
    def preparer(cls):
        cls.web.entrer_en_demonstration()

    def cliquer_texte(self, dans, texte):
        self.web.cliquer(f"//{dans}//button[normalize-space()='{texte}']", "xpath")

    def saisir(self, selecteur, texte):
        self.web._http("POST", f"/session/{self.web.session}/element/{self.web.element(selecteur)}/value",
                       {"text": texte})

    def onglet_interne(self, nom):
        self.cliquer_texte("*[contains(@class, 'onglets-int')]", nom)

    def ouvrir_ecran(self):
        self.cliquer_texte("aside", "Personnaliser")
        attendre(lambda: self.web.executer(TITRE) == "Personnaliser", message="the personalisation screen")

    def test_1_une_couleur_et_un_prereglage(self):
        self.ouvrir_ecran()
        self.assertEqual(self.web.executer(ACCENT), FERROW)
        self.assertEqual(self.web.executer(PUCE), "Ferrow")
        self.onglet_interne("Design")
        self.web.cliquer('[role="radiogroup"][aria-label="Couleur principale"] [aria-label="Cuivre"]')
        attendre(lambda: self.web.executer(ACCENT) == CUIVRE, message="the new accent on the page")
        self.assertEqual(self.web.executer(PUCE), "Ferrow · modifié")

        self.onglet_interne("Préréglages")
        attendre(lambda: self.web.executer("return !!document.querySelector('.actuel')"), message="the presets")
        self.cliquer_texte("*[contains(@class, 'actuel')]", "Enregistrer comme préréglage")
        attendre(lambda: self.web.executer("return !!document.querySelector('#form-enregistrer input')"),
                 message="the save sheet")
        self.saisir("#form-enregistrer input", "Salon du soir")
        self.web.cliquer('button[form="form-enregistrer"]')
        attendre(lambda: self.web.executer(MES_PRESETS) == ["Salon du soir"], message="the saved preset")
        self.assertEqual(self.web.executer(PUCE), "Salon du soir")

        self.web.recharger(PRET)
        self.assertEqual(self.web.executer(ACCENT), CUIVRE)
        self.ouvrir_ecran()
        self.assertEqual(self.web.executer(MES_PRESETS), ["Salon du soir"])

    def test_2_un_onglet_masque(self):
        self.ouvrir_ecran()
        self.onglet_interne("Navigation")
        attendre(lambda: self.web.executer("return !!document.querySelector('li[data-onglet=\"planning\"]')"),
                 message="the navigation tab")
        self.assertIn("Planning", self.web.executer(LIENS))
        self.web.cliquer('li[data-onglet="planning"] [role="switch"]')
        attendre(lambda: "Planning" not in self.web.executer(LIENS), message="the tab gone from the side bar")


if __name__ == "__main__":
    unittest.main(verbosity=2)
