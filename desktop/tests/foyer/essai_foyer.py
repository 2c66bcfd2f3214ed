#!/usr/bin/python3
"""The household screen in the real program's WebKitGTK window (automation build under Xvfb,
driven through WebKitWebDriver), in the demonstration household: the member list, a member
sheet closed with Escape, and an invitation created, its code copied into the system
clipboard (read back from X) and revoked down to the empty list."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bout_en_bout"))
from harnais import EssaiPage, attendre  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI"]
ECHAP = "\ue00c"

FOYER_PRET = ("return document.querySelectorAll('.membres .membre').length > 0 && "
              "!document.querySelector('.chargement');")

# The text of the X clipboard, as another program on the display reads it.
LIRE_PRESSE_PAPIERS = """import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
Gtk.init([])
texte = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()
print(texte if texte is not None else "")"""


class Foyer(EssaiPage):
    programme = PROGRAMME

    @classmethod
    def preparer(cls):
        cls.web.entrer_en_demonstration()

    def texte(self, selecteur):
        return self.web.executer("const e = document.querySelector(arguments[0]); return e && e.textContent;",
                                 selecteur)

    def presse_papiers(self):
        return self.env.x("/usr/bin/python3", "-c", LIRE_PRESSE_PAPIERS).rstrip("\n")

    def test_1_les_membres_et_une_feuille_fermee_par_echap(self):
        self.web.cliquer("//aside//button[normalize-space()='Foyer']", "xpath")
        attendre(lambda: self.web.executer(FOYER_PRET), message="the household screen")
        self.assertEqual(self.texte(".entete h1"), "Foyer Maison")
        self.assertEqual(self.texte(".entete .titres p"), "4 membres · 1 carte")
        noms = self.web.executer("return [...document.querySelectorAll('.membre .nom')].map((e) => e.textContent);")
        self.assertEqual(noms[0], "Clément\u00a0(vous)")
        self.assertEqual(len(noms), 4)

        self.web.cliquer(".membres .membre:nth-child(3)")
        self.web.attendre_feuille("[role=dialog] .vp", "the member sheet")
        nom = self.texte("[role=dialog] h2")
        self.web.cliquer("[role=dialog] .vp")
        self.web.touche(ECHAP)
        attendre(lambda: self.web.executer("return !document.querySelector('[role=dialog]');"),
                 message="the sheet closed by Escape")
        attendre(lambda: self.texte(".toast.ok"), message="the confirmation")
        self.assertIn(f"Permissions de {nom} enregistrées", self.texte(".toast.ok"))

    def test_2_une_invitation_copiee_puis_revoquee(self):
        self.web.cliquer(".entete .bouton.primaire")
        self.web.attendre_feuille("[role=dialog] .seg", "the invitation sheet")
        self.web.cliquer("[role=dialog] footer .bouton.primaire")
        attendre(lambda: self.texte("[role=dialog] .code-invit .code"), message="the new code")
        code = self.texte("[role=dialog] .code-invit .code")
        self.assertRegex(code, r"^FE-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$")
        self.web.cliquer("[role=dialog] .code-invit .bouton")
        attendre(lambda: "Code copié" in (self.web.executer(
            "return [...document.querySelectorAll('.toast')].map((t) => t.textContent).join('|');") or ""),
            message="the copy's toast")
        self.assertEqual(self.presse_papiers(), code)
        self.web.cliquer("[role=dialog] footer .bouton.primaire")
        attendre(lambda: self.web.executer("return !document.querySelector('[role=dialog]');"),
                 message="the sheet closed")

        codes = self.web.executer("return [...document.querySelectorAll('.invitations .code-mono')]"
                                  ".map((e) => e.textContent);")
        self.assertIn(code, codes)
        for _ in codes:
            self.web.cliquer('.invitations .ligne button[aria-label="Révoquer l’invitation"]')
        attendre(lambda: self.texte(".invitations .ligne.vide") == "Aucune invitation en attente.",
                 message="the empty invitation list")


if __name__ == "__main__":
    unittest.main(verbosity=2)
