#!/usr/bin/python3
"""One program per user session: a second start hands over to the running program (which
shows its window again) and ends with 0; the relaunch still starts a program that comes up;
two sessions of one user do not share the web data folder."""
import configparser
import ctypes
import os
import re
import signal
import subprocess
import sys
import time
import unittest

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, ICI)
sys.path.insert(0, os.path.join(ICI, "..", "extensions"))
from gi.repository import GLib  # noqa: E402
from harnais import Environnement, Lignes, PiloteWeb, attendre  # noqa: E402
from commun import appeler, page_prete  # noqa: E402

ESSAI = os.environ["TARVANE_ESSAI"]
IDENTIFIANT = "fr.quobrane.ferrowvolets"
ENTREE = os.path.join(ICI, "..", "..", "paquet", IDENTIFIANT + ".desktop")


def fenetres_visibles(env):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tarvane$"], env=env.env,
                       capture_output=True, text=True)
    return r.stdout.split()


def etat_carte(env, fenetre):
    return re.search(r"Map State:\s+(\w+)", env.x("xwininfo", "-id", fenetre)).group(1)


def proprietaire(env):
    (nom,) = env.appeler("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetNameOwner", GLib.Variant("(s)", (IDENTIFIANT,)), "(s)")
    return nom


def pid_de(env, nom):
    (pid,) = env.appeler("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", GLib.Variant("(s)", (nom,)), "(u)")
    return pid


def fini(pid):
    """True once the process has ended (gone, or a zombie its parent has not reaped yet)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def lire_appel(lignes):
    """The text of the next method call dbus-monitor prints (its lines up to the next call)."""
    texte = ""
    while True:
        try:
            ligne = lignes.ligne(0.5)
        except AssertionError:
            return texte if "member=Activate" in texte else None
        texte += ligne + "\n"


def aucun_autre_element(env, delai=1.5):
    """True when no further tray item registers within `delai` seconds."""
    try:
        env.lignes_veilleur.ligne(delai)
    except AssertionError:
        return True
    return False


class UnSeulProgramme(unittest.TestCase):
    def test_second_lancement_montre_le_premier(self):
        with Environnement() as env:
            pilote = PiloteWeb(env, ESSAI)
            try:
                page_prete(pilote)
                env.element_enregistre()
                pilote.executer("window.__essaiEtat = 'premier'; localStorage.setItem('essai.etat', 'premier');")
                origine = pilote.executer("return performance.timeOrigin;")
                (fenetre,) = attendre(lambda: fenetres_visibles(env), message="the window")
                premier = proprietaire(env)

                # The desktop matches the window to its entry: class, instance and GTK
                # application id are the identifier, the entry's name and StartupWMClass.
                entree = configparser.ConfigParser(interpolation=None)
                entree.optionxform = str
                entree.read(ENTREE)
                classe = entree["Desktop Entry"]["StartupWMClass"]
                self.assertEqual(classe, IDENTIFIANT)
                self.assertEqual(env.x("xprop", "-id", fenetre, "WM_CLASS").strip(),
                                 f'WM_CLASS(STRING) = "{classe}", "{classe}"')
                self.assertEqual(env.x("xprop", "-id", fenetre, "_GTK_APPLICATION_ID").strip(),
                                 f'_GTK_APPLICATION_ID(UTF8_STRING) = "{IDENTIFIANT}"')

                # What the second start sends to the first, read off the bus.
                moniteur = subprocess.Popen(
                    ["dbus-monitor", "--address", env.adresse_bus,
                     "type='method_call',interface='org.freedesktop.Application',member='Activate'"],
                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
                env.enfants.append(moniteur)
                lignes = Lignes(moniteur.stdout)
                attendre(lambda: "NameAcquired" in lignes.ligne(5) or None, 10, message="the bus monitor")
                jetons = {"DESKTOP_STARTUP_ID": "essai-1_TIME4242", "XDG_ACTIVATION_TOKEN": "jeton-essai"}
                for fois in range(2):
                    with self.subTest(fois=fois):
                        env.x("xdotool", "windowunmap", "--sync", fenetre)
                        self.assertEqual(etat_carte(env, fenetre), "IsUnMapped")
                        code, sortie, erreurs = env.lancer(ESSAI, jetons if fois == 0 else {}).fin(20)
                        self.assertEqual((code, sortie, erreurs), (0, "", ""))
                        appel = attendre(lambda: lire_appel(lignes), 10, message="the Activate call")
                        attendues = ['string "desktop-startup-id"', 'string "essai-1_TIME4242"',
                                     'string "activation-token"', 'string "jeton-essai"']
                        self.assertEqual([l for l in attendues if l in appel], attendues if fois == 0 else [])
                        attendre(lambda: etat_carte(env, fenetre) == "IsViewable", 10,
                                 message="the first window shown again")
                        self.assertEqual(fenetres_visibles(env), [fenetre])
                        self.assertTrue(aucun_autre_element(env))
                        self.assertEqual(proprietaire(env), premier)
                # The first program's page went on as it was: same document, same state.
                self.assertEqual(pilote.executer("return [window.__essaiEtat, localStorage.getItem('essai.etat'), "
                                                 "performance.timeOrigin];"), ["premier", "premier", origine])
            finally:
                pilote.fermer()

    def test_la_relance_demarre_un_programme_qui_s_ouvre(self):
        # The restarted program outlives the one that started it: reparented to this test.
        ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
        with Environnement() as env:
            pilote = PiloteWeb(env, ESSAI)
            try:
                page_prete(pilote)
                env.element_enregistre()
                premier = pid_de(env, proprietaire(env))
                try:
                    r = appeler(pilote, "plugin:process|restart")
                    self.assertTrue(r["ok"], r)
                except AssertionError as e:  # the session may go down with the program first
                    self.assertIn("WebDriver", str(e))
            finally:
                pilote.fermer()
            nom, _ = env.element_enregistre(30)  # the new program's tray item
            nouveau = pid_de(env, nom)
            try:
                self.assertNotEqual(nouveau, premier)
                self.assertEqual(pid_de(env, proprietaire(env)), nouveau)
                attendre(lambda: len(fenetres_visibles(env)) == 1, message="the new program's window")
                # The old program has ended; a start now hands over to the new one.
                attendre(lambda: fini(premier), message="the old program's end")
                code, _, erreurs = env.lancer(ESSAI).fin(20)
                self.assertEqual(code, 0, erreurs)
                self.assertTrue(aucun_autre_element(env))
                self.assertEqual(pid_de(env, proprietaire(env)), nouveau)
            finally:
                os.kill(nouveau, signal.SIGTERM)
                attendre(lambda: os.waitpid(nouveau, os.WNOHANG)[0] == nouveau, 10, message="the new program's end")

    def test_deux_sessions_ne_partagent_pas_le_dossier_de_donnees(self):
        with Environnement() as premiere, Environnement(veilleur=False) as seconde:
            programme = premiere.lancer(ESSAI)
            premiere.element_enregistre()
            premiere.fenetre_x()
            # The same user's other session: its own display and bus, the same data folder.
            for cle in ("HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
                seconde.env[cle] = premiere.env[cle]
            debut = time.monotonic()
            code, _, erreurs = seconde.lancer(ESSAI).fin(30)
            self.assertEqual(code, 101)
            dossier = os.path.join(premiere.env["XDG_DATA_HOME"], IDENTIFIANT)
            self.assertEqual(erreurs, f"erreur au lancement de Tarvane: the data folder {dossier} "
                                      "is in use by another instance of the program\n")
            self.assertGreaterEqual(time.monotonic() - debut, 10)  # it waited for a program ending
            self.assertEqual(subprocess.run(["xdotool", "search", "--name", "Tarvane"], env=seconde.env,
                                            capture_output=True, text=True).stdout, "")
            self.assertIsNone(programme.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
