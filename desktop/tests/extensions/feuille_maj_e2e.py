"""The update sheet driving the self-update inside the real program: the home screen's banner
announces the version of a local https feed, the sheet downloads it with its percentage,
installs it and the program restarts as the new version; a package signed with another key
and a program that cannot be replaced in place change nothing. The feed, its certificate
authority and the signed packages are those of the self-update's own test (majauto_e2e)."""
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

from commun import PiloteWeb, appeler, attendre, installer_enregistreur, ouvertures, page_prete, PAGE_VERSIONS
from gi.repository import GLib

import majauto_e2e
from majauto_e2e import CHEMIN_PAQUET, SUIVANT

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
FEUILLE = '[role="dialog"][aria-label="Mises à jour"]'
BANNIERE = ".bandeau.maj"

# What the sheet shows, read in one go.
LIRE_FEUILLE = """const f = document.querySelector(arguments[0]);
if (!f) return null;
const t = (s) => f.querySelector(s)?.textContent.trim() ?? null;
return {sousTitre: t('header p'), version: t('.nouvelle h3'), notes: [...f.querySelectorAll('.notes li')].map((e) => e.textContent),
        progres: t('.progres p'), erreur: t('.erreur'), ajour: t('.etat b'),
        pied: [...f.querySelectorAll('footer button')].map((b) => b.textContent.trim())};"""


def ralentir(serveur, chemin, morceau=64 * 1024, pause=0.05):
    """Has the test feed's server send the file at `chemin` in pieces, so that a download takes
    long enough for its progress to be seen."""
    base = serveur.http.RequestHandlerClass

    class Lent(base):
        def do_GET(self):  # noqa: N802 - the library's name
            if self.path != chemin:
                return super().do_GET()
            statut, corps, _ = serveur.reponses[chemin]
            self.send_response(statut)
            self.send_header("Content-Length", str(len(corps)))
            self.send_header("Connection", "close")
            self.end_headers()
            for debut in range(0, len(corps), morceau):
                self.wfile.write(corps[debut:debut + morceau])
                self.wfile.flush()
                time.sleep(pause)
            self.close_connection = True

    serveur.http.RequestHandlerClass = Lent


class FeuilleMiseAJour(majauto_e2e.MiseAJour):
    # The self-update's own checks run in their own test; this one shares only its setting up.
    test_mise_a_jour = None

    def demarrer(self):
        """The installed program under WebDriver, signed in to the demonstration household."""
        self.pilote = PiloteWeb(self.env, self.installe)
        page_prete(self.pilote)
        self.pilote.executer("localStorage.clear(); localStorage.setItem('fv.connecte', 'true');"
                             "localStorage.setItem('fv.mode', '\"demo\"'); location.reload();")
        self.accueil()

    def accueil(self):
        attendre(lambda: self.pilote.executer(
            "return !!document.querySelector('.disposition') && !document.querySelector('.chargement');"), 30,
            message="the home screen")

    def cliquer(self, selecteur):
        reponse = self.pilote._http("POST", f"/session/{self.pilote.session}/element",
                                    {"using": "css selector", "value": selecteur})
        element = reponse["value"][ELEMENT]
        self.pilote._http("POST", f"/session/{self.pilote.session}/element/{element}/click", {})

    def feuille(self):
        return self.pilote.executer(LIRE_FEUILLE, FEUILLE)

    def ouvrir_depuis_la_banniere(self, version):
        """Waits for the automatic check (4 s after the session starts) to announce `version`."""
        titre = attendre(lambda: self.pilote.executer(
            f"return document.querySelector('{BANNIERE} b')?.textContent;"), 15, message="the update banner")
        self.assertEqual(titre, f"Tarvane {version} est disponible")
        self.cliquer(f"{BANNIERE} .bouton.primaire")
        return attendre(self.feuille, 5, message="the update sheet")

    def test_1_signature_etrangere_puis_mise_a_jour(self):
        with open(SUIVANT, "rb") as f:
            suivant = f.read()
        # Signed with a key other than the program's: refused, nothing replaced.
        self.publier(contenu=suivant, cle="etrangere")
        self.demarrer()
        try:
            feuille = self.ouvrir_depuis_la_banniere("0.7.6")
            self.assertEqual(feuille["sousTitre"], "Logiciel de bureau · version 0.7.5")
            self.assertEqual(feuille["version"], "Tarvane 0.7.6")
            self.assertEqual(feuille["notes"], ["Volets plus rapides"])
            self.assertEqual(feuille["pied"], ["Ignorer cette version", "Installer"])
            self.cliquer(f"{FEUILLE} footer .bouton.primaire")
            erreur = attendre(lambda: self.feuille()["erreur"], 20, message="the failure")
            self.assertTrue(erreur.startswith("La mise à jour a échoué : "), erreur)
            self.assertIn("another key", erreur)
            self.assertEqual(self.feuille()["pied"], ["Ignorer cette version", "Installer"])
            self.assertTrue(self.installe_intact())

            # The good package, slowed down; the page starts afresh and announces it again.
            ralentir(self.serveur, CHEMIN_PAQUET)
            self.publier(contenu=suivant)
            self.pilote.recharger("return document.readyState === 'complete';")
            self.accueil()
            self.ouvrir_depuis_la_banniere("0.7.6")
            self.env.element_enregistre()  # this program's tray item
            self.cliquer(f"{FEUILLE} footer .bouton.primaire")
            vus = []
            fin = time.monotonic() + 60
            redemarre = False
            try:
                # Read until the program restarts and the WebDriver session goes with it.
                while time.monotonic() < fin:
                    texte = (self.feuille() or {}).get("progres")
                    if texte and (not vus or vus[-1] != texte):
                        vus.append(texte)
                    time.sleep(0.02)
            except (AssertionError, OSError):
                redemarre = True
            self.assertTrue(redemarre, f"the program did not restart; the sheet showed {vus}")
            pourcentages = [int(t.split(" ")[1]) for t in vus if t.startswith("Téléchargement… ")]
            self.assertTrue(any(0 < p < 100 for p in pourcentages), vus)
            self.assertEqual(pourcentages, sorted(pourcentages), vus)
            self.assertTrue(all(t.startswith("Téléchargement…") or t == "Installation…" for t in vus), vus)
        finally:
            self.pilote.fermer()

        # The restarted program is the installed one, now the new version.
        nom, _ = self.env.element_enregistre(30)
        (pid,) = self.env.appeler("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetConnectionUnixProcessID", GLib.Variant("(s)", (nom,)), "(u)")
        self.assertEqual(os.readlink(f"/proc/{pid}/exe"), self.installe)
        with open(self.installe, "rb") as f:
            self.assertTrue(f.read() == suivant)
        os.kill(pid, signal.SIGTERM)

        # Started again, it reports the new version, and its automatic check of the same feed
        # succeeds with nothing newer to announce.
        self.pilote = PiloteWeb(self.env, self.installe)
        try:
            page_prete(self.pilote)
            self.assertEqual(appeler(self.pilote, "plugin:app|version"), {"ok": True, "texte": '"0.7.6"'})
            self.pilote.executer("localStorage.clear(); localStorage.setItem('fv.connecte', 'true');"
                                 "localStorage.setItem('fv.mode', '\"demo\"'); location.reload();")
            self.accueil()
            attendre(lambda: self.pilote.executer("return localStorage.getItem('fv.maj.verif');"), 15,
                     message="the automatic check")
            self.assertIsNone(self.pilote.executer(f"return document.querySelector('{BANNIERE}');"))
        finally:
            self.pilote.fermer()

    def test_2_installation_non_remplacable(self):
        # A program under /usr came from a system package: it is never replaced in place.
        # Root may write anywhere, so only such a path stands for it under root.
        if os.geteuid() == 0:
            dossier = tempfile.mkdtemp(prefix="tarvane-essai-", dir="/usr/local/lib")
        else:
            dossier = tempfile.mkdtemp(prefix="tarvane-essai-", dir=self.dossier)
        self.addCleanup(shutil.rmtree, dossier, ignore_errors=True)
        self.installe = os.path.join(dossier, "tarvane")
        shutil.copy2(majauto_e2e.PROGRAMME, self.installe)
        if os.geteuid() != 0:
            os.chmod(dossier, 0o555)
            self.addCleanup(os.chmod, dossier, 0o755)
        journal = installer_enregistreur(self.env)
        with open(SUIVANT, "rb") as f:
            self.publier(contenu=f.read())
        self.demarrer()
        try:
            self.ouvrir_depuis_la_banniere("0.7.6")
            self.cliquer(f"{FEUILLE} footer .bouton.primaire")
            erreur = attendre(lambda: self.feuille()["erreur"], 20, message="the failure")
            self.assertEqual(erreur, "Installé depuis le paquet .deb : la page de téléchargement s’est ouverte, "
                                     "installez le nouveau paquet.")
            attendre(lambda: ouvertures(journal) == [PAGE_VERSIONS], 10, message="the release page")
            self.assertEqual(self.feuille()["pied"], ["Ignorer cette version", "Installer"])
            self.assertTrue(self.installe_intact())
        finally:
            self.pilote.fermer()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
