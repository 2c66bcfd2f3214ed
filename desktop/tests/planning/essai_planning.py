#!/usr/bin/python3
"""The planning screen in the real program's WebKitGTK window (automation build under Xvfb,
driven through WebKitWebDriver), in the demonstration household: a fixed-time rule created
in the rule editor shows in the rule list and under the upcoming actions, the month calendar
moves and opens a day's detail, and the lie-in for tomorrow is set with its toast."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bout_en_bout"))
from harnais import EssaiPage, attendre  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI"]

PLANNING_PRET = ("return !!document.querySelector('.planning .regle') && "
                 "!document.querySelector('.chargement');")

# The text of the elements matching a selector, blanks collapsed.
TEXTES = ("return [...document.querySelectorAll(arguments[0])]"
          ".map((e) => e.textContent.replace(/\\s+/g, ' ').trim());")


class Planning(EssaiPage):
    programme = PROGRAMME

    @classmethod
    def preparer(cls):
        cls.web.entrer_en_demonstration()
        cls.web.executer("[...document.querySelectorAll('nav button, nav a')]"
                         ".find((b) => b.textContent.includes('Planning')).click();")
        attendre(lambda: cls.web.executer(PLANNING_PRET), 20, message="the planning screen")

    def cliquer_texte(self, selecteur, texte):
        """Clicks the first element matching the selector whose text holds `texte`."""
        trouve = self.web.executer(
            "const e = [...document.querySelectorAll(arguments[0])].find((x) => x.textContent.includes(arguments[1]));"
            "if (!e) return false; e.setAttribute('data-essai', 'cible'); return true;", selecteur, texte)
        self.assertTrue(trouve, f"{selecteur} « {texte} »")
        self.web.cliquer('[data-essai="cible"]')
        self.web.executer("document.querySelector('[data-essai]')?.removeAttribute('data-essai');")

    def taper(self, selecteur, texte):
        element = self.web.element(selecteur)
        self.web._http("POST", f"/session/{self.web.session}/element/{element}/clear", {})
        self.web._http("POST", f"/session/{self.web.session}/element/{element}/value", {"text": texte})

    def textes(self, selecteur):
        return self.web.executer(TEXTES, selecteur)

    def test_1_une_regle_a_heure_fixe(self):
        self.cliquer_texte(".planning button", "Nouvelle règle")
        attendre(lambda: self.web.executer("return !!document.querySelector('[aria-label=\"Nouvelle règle\"]')"),
                 message="the rule editor")
        self.taper('[role="dialog"] input[placeholder="Ex. : Salon le soir"]', "Fenêtre à minuit moins une")
        self.cliquer_texte('[role="dialog"] .seg button', "Heure fixe")
        # 23:59 is still to come today unless the test runs in the last minute of the day.
        self.web.executer(
            "const i = document.querySelector('[role=\"dialog\"] input[type=\"time\"].heure');"
            "i.value = '23:59'; i.dispatchEvent(new Event('input', {bubbles: true}));")
        apercu = self.textes(".apercu p")
        self.assertEqual(len(apercu), 3, apercu)
        # (Inside a holidays period the period's spread shows after the time.)
        self.assertTrue(all("Salon descend vers 23:59" in p and p.endswith("(heure fixe)") for p in apercu), apercu)
        self.cliquer_texte('[role="dialog"] footer button', "Enregistrer")
        attendre(lambda: self.web.executer("return !document.querySelector('[role=\"dialog\"]')"),
                 message="the editor closed")
        self.assertIn("Règle créée et envoyée à la carte", self.textes(".toast"))
        ligne = [t for t in self.textes(".regle") if "Fenêtre à minuit moins une" in t]
        self.assertEqual(len(ligne), 1)
        self.assertIn("à 23:59 · Tous les jours", ligne[0])
        self.assertTrue(any(t.startswith("23:59 Salon descend heure fixe") for t in self.textes(".prochaines .occ")),
                        self.textes(".prochaines .occ"))

    def test_2_le_calendrier_et_le_detail_d_un_jour(self):
        self.cliquer_texte(".onglets-int button", "Calendrier")
        attendre(lambda: self.web.executer("return !!document.querySelector('.cal h3')"), message="the calendar")
        avant = self.web.executer("return document.querySelector('.cal h3').textContent;")
        self.assertEqual(self.web.executer("return document.querySelectorAll('.cal .jours .jour').length;"), 42)
        self.web.cliquer('.cal button[aria-label="Mois suivant"]')
        attendre(lambda: self.web.executer("return document.querySelector('.cal h3').textContent") != avant,
                 message="the next month")
        self.web.cliquer(".cal .jours .jour:not(.hors)")
        attendre(lambda: self.web.executer(
            "const p = document.querySelector('[role=\"dialog\"] .tete p'); return p && p.textContent !== 'Régime : …';"),
            message="the day detail")
        titre = self.web.executer("return document.querySelector('[role=\"dialog\"] h2').textContent;")
        self.assertRegex(titre, r"^[A-Z][a-z]+ 1 [a-zéû]+$")
        self.web.cliquer('[role="dialog"] button[aria-label="Fermer"]')
        attendre(lambda: self.web.executer("return !document.querySelector('[role=\"dialog\"]')"),
                 message="the detail closed")

    def test_3_grasse_matinee(self):
        self.cliquer_texte(".onglets-int button", "Automatismes")
        attendre(lambda: self.web.executer("return !!document.querySelector('.auto')"), message="the automations")
        self.web.cliquer('[role="switch"][aria-label="Grasse matinée demain"]')
        attendre(lambda: "Demain, rien ne monte avant 10:00" in self.textes(".toast"), message="the lie-in toast")
        self.assertIn("on", self.web.executer("return document.querySelector('.auto').className;").split())


if __name__ == "__main__":
    unittest.main(verbosity=2)
