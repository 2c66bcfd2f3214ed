#!/usr/bin/python3
"""The Windows program under wine, on an Xvfb display of its own (bout_en_bout/harnais.py),
in a private wine prefix made once for the whole file: the window's title, size and limits,
the executable's icon group, version block and manifest, the notification-area icon and its
menu, where the menu's choices go, how the program ends (0, or 101 with its start-up
messages), and the platform-free units built for Windows.

The web view does not run under wine: when CADRICIEL_ESSAI_SANS_VUE=1 the test build puts in
its place a stand-in that only asks for its page through the program's scheme handler and
prints the answer ("page <json>"); it also prints its menu as it opens it ("menu [...]") and
every event that reaches the event path ("evenement <name> <payload>").
"""
import base64
import ctypes
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bout_en_bout"))
from harnais import (  # noqa: E402
    ECHECS_AU_LANCEMENT, Environnement, Programme, attendre, verifier_echec_au_lancement)
from publication import Serveur, certificats, executer, signer  # noqa: E402

WINE = os.environ["WINE64"]
RELEASE = os.environ["TARVANE_WINDOWS"]
ESSAI = os.environ["TARVANE_WINDOWS_ESSAI"]
SONDE = os.environ["TARVANE_SONDE"]
UNITES = os.environ["TARVANE_UNITES_WINDOWS"]
DIST = os.environ["TARVANE_WEB_DIST"]
SERVEUR = os.path.join(os.path.dirname(WINE), "wineserver")
WINHTTP_REEL = "MiseAJourWindows.ChecksDownloadsAndInstallsFromAnHttpsServerOverWinHttp"

SANS_VUE = {"CADRICIEL_ESSAI_SANS_VUE": "1"}
IDENTIFIANT = "fr.quobrane.ferrowvolets"
MENU = ["Ouvrir Tarvane", None, "\u25B2 Tout monter", "\u25BC Tout descendre", None, "Quitter"]
# The keyboard's place of each item in the menu (separators are skipped).
RANG = {"ouvrir": 1, "monter": 2, "descendre": 3, "quitter": 4}
SANS_WEB_VIEW = "erreur au lancement de Tarvane: no web view: this Windows build has no WebView2 implementation\n"


class Wine:
    """Xvfb, a wine prefix and its wineserver, all children of this test."""

    def __enter__(self):
        # Wine's helper processes outlive the programs that start them: this test adopts and
        # reaps them (process 1 here does not).
        ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
        self.environnement = Environnement(veilleur=False).__enter__()
        self.env = dict(self.environnement.env,
                        WINEPREFIX=os.path.join(self.environnement.dossier, "wine"),
                        WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")  # no Mono or Gecko to offer
        os.makedirs(self.env["WINEPREFIX"], mode=0o700)
        self.demarrer_serveur("-i")
        return self

    def demarrer_serveur(self, *options):
        """Starts the wineserver, then wine's own services (wineboot), their output to nowhere."""
        self.serveur = subprocess.Popen([SERVEUR, "-f", "-p"], env=self.env)
        subprocess.run([WINE, "wineboot", *options], env=self.env, check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def executer(self, *commande, delai=60, env_en_plus=None):
        """(exit code, standard output + errors) of a wine program. Its output goes to a file:
        wine services it may start keep a pipe open long after it ends."""
        with tempfile.TemporaryFile(dir=self.environnement.dossier) as sortie:
            code = subprocess.run([WINE, *commande], env=dict(self.env, **(env_en_plus or {})), stdout=sortie,
                                  stderr=subprocess.STDOUT, timeout=delai).returncode
            sortie.seek(0)
            return code, sortie.read().decode(errors="replace")

    def arreter_serveur(self):
        subprocess.run([SERVEUR, "-k"], env=self.env)
        self.serveur.wait(30)

    def points_par_pouce(self, valeur):
        """Sets the screen's DPI; wine reads it when its server starts again."""
        code, texte = self.executer("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                                    "/t", "REG_DWORD", "/d", str(valeur), "/f")
        if code != 0:
            raise AssertionError(f"cannot set the DPI: {texte}")
        self.arreter_serveur()
        self.demarrer_serveur()

    def __exit__(self, *_):
        self.arreter_serveur()
        self.environnement.__exit__(None, None, None)
        try:
            while os.waitpid(-1, os.WNOHANG)[0] > 0:
                pass
        except ChildProcessError:
            pass

    def lancer(self, programme, env_en_plus=None, arguments=()):
        processus = Programme([WINE, programme, *arguments], dict(self.env, **(env_en_plus or {})),
                              self.environnement.dossier)
        self.environnement.enfants.append(processus)
        return processus

    def sonde(self, *arguments):
        """The probe's facts as a dict; fails when it could not do the action."""
        code, texte = self.executer(SONDE, *arguments)
        if code != 0:
            raise AssertionError(f"probe {arguments} failed: {texte}")
        return dict(ligne.split("=", 1) for ligne in texte.splitlines() if "=" in ligne)


def sortie(programme):
    programme.stdout.seek(0)
    return programme.stdout.read().decode(errors="replace").splitlines()


class Windows(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = Wine().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.wine.__exit__(None, None, None)

    def demarrer(self, attendre_icone=True):
        programme = self.wine.lancer(ESSAI, SANS_VUE)
        self.addCleanup(lambda: programme.poll() is None and (programme.kill(), programme.wait()))
        if attendre_icone:
            self.attendre_icone(programme)
        return programme

    def attendre_icone(self, programme):
        attendre(lambda: self.wine.sonde("icone").get("icone") == "1" or programme.poll() is not None,
                 message="the window and the notification-area icon")
        self.assertIsNone(programme.poll(), programme.texte_erreurs())

    def ouvrir_menu(self, programme):
        """Right-clicks the icon; answers the menu the program opened."""
        avant = sum(ligne.startswith("menu ") for ligne in sortie(programme))
        self.wine.sonde("clic", "droit")
        lignes = attendre(lambda: [l for l in sortie(programme) if l.startswith("menu ")][avant:],
                          message="the menu")
        return json.loads(lignes[0][len("menu "):])

    def choisir(self, programme, identifiant):
        self.ouvrir_menu(programme)
        self.wine.sonde("choisir", str(RANG[identifiant]))

    def test_fenetre_taille_limites_et_ressources(self):
        programme = self.demarrer()
        fenetre = self.wine.sonde("fenetre")
        self.assertEqual(fenetre["titre"], "Tarvane")
        self.assertEqual(fenetre["client"], "1100x760")
        self.assertEqual(fenetre["visible"], "1")
        self.assertEqual(fenetre["minimisee"], "0")
        # Dragging it smaller stops at the minimum.
        self.assertEqual(self.wine.sonde("reduire", "200", "200")["client"], "380x560")
        self.wine.sonde("fermer")
        code, _, erreurs = programme.fin(30)
        self.assertEqual((code, erreurs), (0, ""))

        for exe in (RELEASE, ESSAI):
            with self.subTest(exe=os.path.basename(exe)):
                ressources = self.wine.sonde("ressources", "Z:" + exe)
                self.assertEqual(ressources["icones"], "256:32,128:32,64:32,48:32,32:32,24:32,16:32")
                self.assertEqual(ressources["manifeste_controles_6"], "1")
                self.assertEqual(ressources["CompanyName"], "quobrane")
                self.assertEqual(ressources["FileDescription"], "Tarvane")
                self.assertEqual(ressources["ProductName"], "Tarvane")
                self.assertEqual(ressources["FileVersion"], "0.7.5")
                self.assertEqual(ressources["ProductVersion"], "0.7.5")

    def test_page_servie_par_le_schema_du_programme(self):
        # The stand-in asks for the window's page as a web view would: the bytes of the built
        # page shell, as HTML, with the policy and one hash per script of the built folder.
        programme = self.demarrer()
        ligne = attendre(lambda: next((l for l in sortie(programme) if l.startswith("page ")), None),
                         message="the page served")
        page = json.loads(ligne[len("page "):])
        with open(os.path.join(DIST, "index.html"), encoding="utf-8") as f:
            attendu = f.read()
        self.assertEqual((page["adresse"], page["statut"], page["type"], page["corps"]),
                         ("tarvane://localhost/index.html", 200, "text/html", attendu))
        politique = page["entetes"]["Content-Security-Policy"]
        self.assertTrue(politique.startswith("default-src 'self'; img-src 'self' data: blob:;"), politique)
        script_src = next(d for d in politique.split("; ") if d.startswith("script-src ")).split()[1:]
        scripts = [n for n in os.listdir(os.path.join(DIST, "assets")) if n.endswith(".js")]
        self.assertEqual(script_src[0], "'self'")
        self.assertEqual(len(script_src), 1 + len(scripts))
        self.assertTrue(all(s.startswith("'sha256-") for s in script_src[1:]), script_src)
        self.wine.sonde("fermer")
        self.assertEqual(programme.fin(30)[0], 0)

    def test_une_seule_instance_par_session(self):
        # A second start hands over to the first, which shows its window again, and ends with
        # 0 without a window, an icon or a page of its own.
        programme = self.demarrer()
        self.wine.sonde("minimiser")
        code, sortie_seconde, erreurs = self.wine.lancer(ESSAI, SANS_VUE).fin(60)
        self.assertEqual((code, sortie_seconde, erreurs), (0, "", ""))
        fenetre = attendre(lambda: (f := self.wine.sonde("fenetre"))["minimisee"] == "0" and f,
                           message="the first program's window back")
        self.assertEqual((fenetre["visible"], fenetre["premier_plan"]), ("1", "1"))
        self.assertEqual(self.wine.sonde("compter"), {"fenetres": "1", "caches": "1"})
        self.assertEqual(self.wine.sonde("icone")["icone"], "1")
        self.assertIsNone(programme.poll())
        self.wine.sonde("fermer")
        self.assertEqual(programme.fin(30)[0], 0)

    def test_dossier_de_donnees_a_un_seul_programme(self):
        # While another process holds the data folder, the program waits for it; held for
        # good, the program stops rather than share it.
        tenu = self.wine.lancer(SONDE, arguments=("verrouiller", IDENTIFIANT, "12000"))
        attendre(lambda: b"verrou=1" in (tenu.stdout.seek(0) or tenu.stdout.read()), message="the lock")
        code, _, erreurs = self.wine.lancer(ESSAI, SANS_VUE).fin(60)
        self.assertEqual(code, 101)
        self.assertRegex(erreurs.replace("\r\n", "\n"),
                         r"^erreur au lancement de Tarvane: the data folder .*\\" + re.escape(IDENTIFIANT) +
                         r" is in use by another instance of the program\n$")
        self.assertEqual(tenu.fin(30)[0], 0)

        # A program that is ending (a relaunch) lets it go a little later: the next one comes up.
        tenu = self.wine.lancer(SONDE, arguments=("verrouiller", IDENTIFIANT, "3000"))
        attendre(lambda: b"verrou=1" in (tenu.stdout.seek(0) or tenu.stdout.read()), message="the lock")
        programme = self.demarrer(attendre_icone=False)
        self.assertEqual(self.wine.sonde("compter")["fenetres"], "0")  # still waiting
        self.assertEqual(tenu.fin(30)[0], 0)
        self.attendre_icone(programme)
        self.wine.sonde("fermer")
        self.assertEqual(programme.fin(30)[0], 0)

    def test_mise_a_l_echelle(self):
        # The sizes are logical pixels: at 120 DPI the window and its minimum are 1.25 times larger.
        self.wine.points_par_pouce(120)
        self.addCleanup(self.wine.points_par_pouce, 96)
        programme = self.demarrer()
        self.assertEqual(self.wine.sonde("fenetre")["client"], "1375x950")
        self.assertEqual(self.wine.sonde("reduire", "200", "200")["client"], "475x700")
        self.wine.sonde("fermer")
        self.assertEqual(programme.fin(30)[0], 0)

    def test_barre_menu_et_clics(self):
        programme = self.demarrer()
        self.wine.sonde("minimiser")
        self.assertEqual(self.ouvrir_menu(programme), MENU)
        self.wine.sonde("choisir", str(RANG["monter"]))
        attendre(lambda: 'evenement commande-rapide "monter"' in sortie(programme), message="monter")
        self.choisir(programme, "descendre")
        self.choisir(programme, "descendre")  # twice: two events, nothing debounced
        attendre(lambda: sortie(programme).count('evenement commande-rapide "descendre"') == 2,
                 message="descendre twice")
        self.assertEqual([l for l in sortie(programme) if l.startswith("evenement")],
                         ['evenement commande-rapide "monter"'] + ['evenement commande-rapide "descendre"'] * 2)
        # The right click and the quick commands leave the window where it was.
        self.assertEqual(self.wine.sonde("fenetre")["minimisee"], "1")

        # A released left click shows, un-minimises and focuses it.
        self.wine.sonde("clic", "gauche")
        fenetre = attendre(lambda: (f := self.wine.sonde("fenetre"))["minimisee"] == "0" and f,
                           message="the window back")
        self.assertEqual((fenetre["visible"], fenetre["premier_plan"]), ("1", "1"))

        # "Ouvrir Tarvane" does the same from the menu.
        self.wine.sonde("minimiser")
        self.choisir(programme, "ouvrir")
        attendre(lambda: self.wine.sonde("fenetre")["minimisee"] == "0", message="ouvrir")

        # A restarted shell has lost the icon: the program adds it again when told.
        self.wine.sonde("retirer")
        self.assertEqual(self.wine.sonde("icone")["icone"], "0")
        self.wine.sonde("barre-recreee")
        attendre(lambda: self.wine.sonde("icone")["icone"] == "1", message="the icon added again")

        self.choisir(programme, "quitter")
        code, _, erreurs = programme.fin(30)
        self.assertEqual((code, erreurs), (0, ""))

    def test_echecs_au_lancement(self):
        # Without a web view the program stops at once; the switch exists in the test build only.
        cas = [(RELEASE, {}, SANS_WEB_VIEW), (RELEASE, SANS_VUE, SANS_WEB_VIEW), (ESSAI, {}, SANS_WEB_VIEW)]
        cas += [(ESSAI, dict(SANS_VUE, TARVANE_ESSAI_ECHEC=etape), message) for etape, message in ECHECS_AU_LANCEMENT]
        for exe, env, message in cas:
            with self.subTest(exe=os.path.basename(exe), env=env):
                code, _, erreurs = self.wine.lancer(exe, env).fin(60)
                # A Windows program writes its text lines with CR LF.
                verifier_echec_au_lancement(self, code, erreurs.replace("\r\n", "\n"), message)

    def test_unites_plateforme_libre(self):
        # The real WinHTTP transfer needs its server: test_mise_a_jour_par_winhttp runs it.
        code, texte = self.wine.executer(UNITES, "--gtest_brief=1", f"--gtest_filter=-{WINHTTP_REEL}", delai=120)
        self.assertEqual(code, 0, texte)

    def test_mise_a_jour_par_winhttp(self):
        """The self-update's real check and download over WinHTTP, from a local https server
        whose authority the unit is given, of a stand-in installer signed with minisign, and
        a body that does not come in time. The
        server is named localhost: wine's certificate checks do not match an IP address."""
        d = self.wine.environnement.dossier
        autorite, certificat, cle_serveur = certificats(d)
        autre, _, _ = certificats(d, "autre")
        executer("minisign", "-G", "-W", "-f", "-p", f"{d}/publication.pub", "-s", f"{d}/publication.key")
        paquet = os.path.join(os.path.dirname(UNITES), "installateur-essai.exe")
        signature = signer(f"{d}/publication.key", paquet, "tarvane 0.7.6 windows-x86_64")
        serveur = Serveur(certificat, cle_serveur)
        self.addCleanup(serveur.arreter)
        with open(paquet, "rb") as f:
            octets = f.read()
        flux = {"version": "0.7.6", "notes": "- Notes", "pub_date": None,
                "platforms": {"windows-x86_64": {"url": serveur.adresse("/saut/paquet", hote="localhost"),
                                                 "signature": base64.b64encode(signature).decode()}}}
        serveur.reponses = {
            "/flux": (302, b"", None, {"Location": "/raw/branch/versions/latest.json"}),
            "/raw/branch/versions/latest.json": (200, json.dumps(flux).encode(), None),
            "/saut/paquet": (301, b"", None, {"Location": serveur.adresse("/paquet", hote="localhost")}),
            "/paquet": (200, octets, None),
            "/fuite": (302, b"", None, {"Location": serveur.adresse("/paquet", schema="http", hote="localhost")}),
            "/lent": (200, b"trop tard", None),
        }
        serveur.attentes["/lent"] = 30
        with open(f"{d}/publication.pub", "rb") as f:
            cle = base64.b64encode(f.read()).decode()
        env = {"TARVANE_ESSAI_FLUX": serveur.adresse("/flux", hote="localhost"), "TARVANE_ESSAI_CLE": cle,
               "TARVANE_ESSAI_AUTORITES": "Z:" + autorite, "TARVANE_ESSAI_AUTRE_AUTORITE": "Z:" + autre,
               "TARVANE_ESSAI_FUITE": serveur.adresse("/fuite", hote="localhost"),
               "TARVANE_ESSAI_LENT": serveur.adresse("/lent", hote="localhost")}
        code, texte = self.wine.executer(
            UNITES, f"--gtest_filter={WINHTTP_REEL}",
            delai=120, env_en_plus=env)
        self.assertEqual(code, 0, texte)
        self.assertIn("[  PASSED  ] 1 test.", texte)
        self.assertNotIn("SKIPPED", texte)
        self.assertEqual(serveur.demandes[:4], ["/flux", "/raw/branch/versions/latest.json", "/saut/paquet", "/paquet"])
        # The hop to http is never asked for.
        self.assertEqual(serveur.demandes[-2:], ["/fuite", "/lent"])


if __name__ == "__main__":
    unittest.main()
