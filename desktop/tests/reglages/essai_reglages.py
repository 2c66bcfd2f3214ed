#!/usr/bin/python3
"""The settings screen in the real program's WebKitGTK window (automation build under Xvfb,
driven through WebKitWebDriver), in the demonstration household: what the desktop program
shows there, a theme chosen and kept, the second factor switched off and set up again, and
an access token made, kept out of storage and copied into the window's clipboard."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bout_en_bout"))
from harnais import EssaiPage, attendre  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI"]
ECHAP = "\ue00c"

# Marks the first button whose text holds arguments[1] inside arguments[0], for a WebDriver click.
MARQUER = """const [portee, texte] = arguments;
document.querySelectorAll('[data-essai]').forEach((e) => e.removeAttribute('data-essai'));
const b = [...document.querySelectorAll(portee + ' button')].find((e) => e.textContent.includes(texte));
if (b) b.setAttribute('data-essai', '1');
return !!b;"""

# The text of the display's clipboard, as another program on it reads it.
LIRE_PRESSE_PAPIERS = ("import sys, gi; gi.require_version('Gdk', '3.0'); gi.require_version('Gtk', '3.0'); "
                       "from gi.repository import Gdk, Gtk; "
                       "sys.stdout.write(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '')")

FEUILLE = "[role=dialog][aria-label=\"{}\"]"


def cliquer_bouton(web, portee, texte):
    """Clicks, through WebDriver, the first button of `portee` whose text holds `texte`."""
    if not web.executer(MARQUER, portee, texte):
        raise AssertionError(f"no button {texte!r} in {portee}")
    web.cliquer("[data-essai]")


class Reglages(EssaiPage):
    programme = PROGRAMME

    @classmethod
    def preparer(cls):
        cls.web.entrer_en_demonstration()
        cliquer_bouton(cls.web, ".cote .liens", "Réglages")
        attendre(lambda: cls.web.executer("return !!document.querySelector('.colonnes')"), message="the settings")

    def bouton_de(self, portee, texte):
        cliquer_bouton(self.web, portee, texte)

    def texte(self, selecteur):
        return self.web.executer("const e = document.querySelector(arguments[0]); return e && e.textContent;",
                                 selecteur)

    def present(self, selecteur):
        return self.web.executer("return !!document.querySelector(arguments[0]);", selecteur)

    def test_1_ce_que_montre_le_logiciel_de_bureau(self):
        self.assertEqual(self.texte(".entete h1"), "Réglages")
        self.assertEqual(self.texte(".profil h2"), "Clément")
        self.assertEqual(self.texte(".profil .pastille"), "Admin · Foyer Maison")
        self.assertEqual(self.texte(".ligne.maj b"), "Logiciel de bureau · version 0.7.5")
        self.assertFalse(self.present(".entete .avatar"))
        self.assertTrue(self.present(".demo .demo-btns"))

    def test_2_un_theme_choisi_est_garde(self):
        self.bouton_de(".themes", "Sombre")
        attendre(lambda: self.web.executer(
            "const e = JSON.parse(localStorage.getItem('fv.perso.m1') || 'null');"
            "return e && e.config.design.theme === 'dark';"), message="the stored theme")
        presses = self.web.executer("return [...document.querySelectorAll('.theme')]"
                                    ".map((b) => b.getAttribute('aria-pressed'));")
        self.assertEqual(presses, ["false", "false", "true"])
        self.bouton_de(".themes", "Automatique")

    def test_3_second_facteur_desactive_puis_remis(self):
        self.bouton_de(".liste", "Double authentification")
        feuille = FEUILLE.format("Double authentification")
        self.web.attendre_feuille(feuille, "the second-factor sheet")
        self.bouton_de(feuille, "Désactiver")
        self.web.saisir(feuille + " input", "123456")
        self.bouton_de(feuille, "Confirmer la désactivation")
        attendre(lambda: not self.present(feuille), message="the sheet closed")
        self.assertEqual(self.texte(".liste .pastille"), "À activer")

        self.bouton_de(".liste", "Double authentification")
        self.web.attendre_feuille(feuille + " svg[role=img]", "the QR code")
        groupes = self.web.executer("return [...document.querySelectorAll('.secret span')].map((e) => e.textContent);")
        self.assertTrue(groupes and all(len(g) == 4 for g in groupes[:-1]), groupes)
        self.bouton_de(feuille, "Suivant")
        self.web.saisir(feuille + " input", "654321")
        self.bouton_de(feuille, "Activer")
        attendre(lambda: self.present(feuille + " .codes"), message="the recovery codes")
        # Escape closes the sheet, and the row now says it is on.
        self.web.touche(ECHAP)
        attendre(lambda: not self.present(feuille), message="the sheet closed by Escape")
        self.assertEqual(self.texte(".liste .pastille"), "Activée")

    def test_4_jeton_montre_une_fois(self):
        self.bouton_de(".titre-section", "Créer")
        feuille = FEUILLE.format("Nouveau jeton d’API")
        self.web.attendre_feuille(feuille, "the token sheet")
        self.web.saisir(feuille + " input", "Raccourci essai")
        self.bouton_de(feuille, "Créer")
        attendre(lambda: self.present(feuille + " .jeton"), message="the token")
        jeton = self.texte(feuille + " .jeton")
        self.assertRegex(jeton, r"^fev_[abcdefghijkmnpqrstuvwxyz23456789]{32}$")
        stockage = self.web.executer("return JSON.stringify(Object.assign({}, localStorage));")
        self.assertNotIn(jeton[4:], stockage)
        self.bouton_de(feuille, "Copier et fermer")
        toast = attendre(lambda: next((t for t in self.web.executer(
            "return [...document.querySelectorAll('.toast')].map((e) => e.textContent);")
            if "Jeton copié" in t or "Copie impossible" in t), None), message="the copy's toast")
        # The window's clipboard takes the token, which reads back from it, and the sheet closes.
        self.assertIn("Jeton copié", toast)
        attendre(lambda: not self.present(feuille), message="the sheet closed")
        # The page may not read the clipboard back without a user's gesture: read it on the display.
        self.assertEqual(self.env.x("/usr/bin/python3", "-c", LIRE_PRESSE_PAPIERS), jeton)
        noms = self.web.executer("return [...document.querySelectorAll('.liste .ligne b')].map((e) => e.textContent);")
        self.assertIn("Raccourci essai", noms)
        self.assertNotIn(jeton[4:], self.web.executer("return document.documentElement.outerHTML;"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
