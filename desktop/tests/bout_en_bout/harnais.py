"""What every end-to-end test of the desktop program stands on.

Each test starts, as its own children, an Xvfb server on a free display (-displayfd), a
private D-Bus session bus whose configuration lists no service directories (so nothing is
activated), a StatusNotifierWatcher of its own and, when it reads the page, WebKitWebDriver.
All of them are stopped and waited for at the end.
"""
import glob
import json
import os
import select
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

ICI = os.path.dirname(os.path.abspath(__file__))

CONFIG_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dossier}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def attendre(condition, delai=20.0, pas=0.05, message="condition"):
    """Polls `condition` until it answers a true value; fails after `delai` seconds."""
    fin = time.monotonic() + delai
    dernier = None
    while time.monotonic() < fin:
        try:
            dernier = condition()
        except Exception as e:  # noqa: BLE001 - kept as the last reason
            dernier = e
        else:
            if dernier:
                return dernier
        time.sleep(pas)
    raise AssertionError(f"timed out waiting for {message} (last: {dernier!r})")


# The test build's forced start-up failures (TARVANE_ESSAI_ECHEC=<step>) and what each writes
# to the standard error stream: the whole text, or, where the system's error follows, its start.
ECHECS_AU_LANCEMENT = [
    ("contexte", "forced failure of the compiled-in context (test build)\n"
                 "the generated context failed during its creation\n"),
    ("construction", "erreur au lancement de Tarvane: the context holds no embedded files\n"),
    ("fil", "unable to create thread with 8MiB stack: "),
    ("installation", "Failed to setup app: forced failure of the setup hook (test build)\n"),
]


def verifier_echec_au_lancement(test, code, erreurs, message):
    """Exit code 101 and the message: the whole text, or its start and one line."""
    test.assertEqual(code, 101)
    if message.endswith("\n"):
        test.assertEqual(erreurs, message)
    else:
        test.assertTrue(erreurs.startswith(message), erreurs)
        test.assertEqual(erreurs.count("\n"), 1, erreurs)


class Lignes:
    """Reads a child's output line by line with a time limit (no hidden buffering)."""

    def __init__(self, flux):
        self.fd = flux.fileno()
        self.tampon = b""

    def ligne(self, delai):
        fin = time.monotonic() + delai
        while b"\n" not in self.tampon:
            reste = fin - time.monotonic()
            prets, _, _ = select.select([self.fd], [], [], max(reste, 0))
            if not prets:
                raise AssertionError("no line from child process")
            morceau = os.read(self.fd, 65536)
            if not morceau:
                raise AssertionError("child process closed its output")
            self.tampon += morceau
        ligne, self.tampon = self.tampon.split(b"\n", 1)
        return ligne.decode()


class Programme:
    """The program started directly, its output kept in files (a full pipe never blocks it)."""

    def __init__(self, commande, env, dossier):
        self.sortie = tempfile.TemporaryFile(dir=dossier)
        self.erreurs = tempfile.TemporaryFile(dir=dossier)
        self.processus = subprocess.Popen(commande, env=env, stdout=self.sortie, stderr=self.erreurs)
        self.pid = self.processus.pid

    def poll(self):
        return self.processus.poll()

    def terminate(self):
        self.processus.terminate()

    def kill(self):
        self.processus.kill()

    def wait(self, delai=None):
        return self.processus.wait(delai)

    # Closed with the other children's streams when the environment ends.
    @property
    def stdout(self):
        return self.sortie

    @property
    def stderr(self):
        return self.erreurs

    def texte_erreurs(self):
        self.erreurs.seek(0)
        return self.erreurs.read().decode(errors="replace")

    def fin(self, delai=20):
        """(exit code, standard output, standard error) once the program has ended."""
        try:
            code = self.processus.wait(delai)
        except subprocess.TimeoutExpired:
            self.processus.kill()
            self.processus.wait()
            raise AssertionError(f"the program did not end; its errors: {self.texte_erreurs()}") from None
        self.sortie.seek(0)
        return code, self.sortie.read().decode(errors="replace"), self.texte_erreurs()


def port_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Environnement:
    """Xvfb + private session bus + StatusNotifierWatcher + private XDG folders."""

    def __init__(self, veilleur=True):
        self.avec_veilleur = veilleur
        self.enfants = []

    def __enter__(self):
        self.dossier = tempfile.mkdtemp(prefix="tarvane-essai-")
        os.chmod(self.dossier, 0o700)
        lecture, ecriture = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(ecriture), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
            pass_fds=[ecriture], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.enfants.append(self.xvfb)
        os.close(ecriture)
        with os.fdopen(lecture) as f:
            prets, _, _ = select.select([f], [], [], 15)
            if not prets:
                raise AssertionError("Xvfb gave no display")
            self.affichage = ":" + f.readline().strip()

        config = os.path.join(self.dossier, "bus.conf")
        with open(config, "w") as f:
            f.write(CONFIG_BUS.format(dossier=self.dossier))
        self.bus = subprocess.Popen(["dbus-daemon", "--config-file", config, "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.enfants.append(self.bus)
        self.adresse_bus = Lignes(self.bus.stdout).ligne(10).strip()

        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(self.dossier, "maison"),
            "DISPLAY": self.affichage,
            "DBUS_SESSION_BUS_ADDRESS": self.adresse_bus,
            "XDG_DATA_HOME": os.path.join(self.dossier, "donnees"),
            "XDG_CACHE_HOME": os.path.join(self.dossier, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.dossier, "config"),
            "XDG_RUNTIME_DIR": self.dossier,
            "TMPDIR": self.dossier,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
            # Xvfb has no GPU: painting the page through Mesa's software GL, WebKit's GPU
            # painting threads now and then crash the web process in the middle of a test.
            "WEBKIT_SKIA_ENABLE_CPU_RENDERING": "1",
        }
        os.makedirs(self.env["HOME"], exist_ok=True)
        self.connexion = Gio.DBusConnection.new_for_address_sync(
            self.adresse_bus,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        if self.avec_veilleur:
            self.veilleur = subprocess.Popen(["/usr/bin/python3", os.path.join(ICI, "veilleur.py")],
                                             stdout=subprocess.PIPE, text=True, env=self.env)
            self.enfants.append(self.veilleur)
            self.lignes_veilleur = Lignes(self.veilleur.stdout)
            ligne = self.lignes_veilleur.ligne(10).strip()
            if ligne != "pret":
                raise AssertionError(f"watcher did not start: {ligne!r}")
        return self

    def __exit__(self, *_):
        try:
            self.connexion.close_sync(None)
        except GLib.Error:
            pass
        # Last started, first stopped: the programs before the watcher, the bus and the display.
        for enfant in reversed(self.enfants):
            if enfant.poll() is None:
                enfant.terminate()
                try:
                    enfant.wait(10)
                except subprocess.TimeoutExpired:
                    enfant.kill()
                    enfant.wait()
            for flux in (enfant.stdout, enfant.stderr):
                if flux:
                    flux.close()
        shutil.rmtree(self.dossier, ignore_errors=True)

    def lancer(self, programme, env_en_plus=None):
        """Starts the program directly (not through WebDriver), as a child."""
        env = dict(self.env, **(env_en_plus or {}))
        processus = Programme([programme], env, self.dossier)
        self.enfants.append(processus)
        self.programme = processus
        return processus

    # The tray, over D-Bus.
    def element_enregistre(self, delai=20):
        """(bus name, object path) of the first item the watcher saw register."""
        try:
            ligne = self.lignes_veilleur.ligne(delai).strip()
        except AssertionError:
            programme = getattr(self, "programme", None)
            etat = f"; program exit code {programme.poll()}, errors: {programme.texte_erreurs()}" if programme else ""
            raise AssertionError(f"no tray item registered within {delai} s{etat}") from None
        mots = ligne.split(" ")
        if mots[0] != "enregistre":
            raise AssertionError(f"unexpected watcher line {ligne!r}")
        return mots[1], mots[2]

    def appeler(self, nom, chemin, interface, methode, parametres, type_reponse=None):
        reponse = self.connexion.call_sync(nom, chemin, interface, methode, parametres,
                                           GLib.VariantType(type_reponse) if type_reponse else None,
                                           Gio.DBusCallFlags.NONE, 10000, None)
        return reponse.unpack() if reponse is not None else None

    def propriete(self, nom, chemin, interface, propriete):
        (valeur,) = self.appeler(nom, chemin, "org.freedesktop.DBus.Properties", "Get",
                                 GLib.Variant("(ss)", (interface, propriete)), "(v)")
        return valeur

    def menu(self, nom, chemin_element):
        """The tray menu's entries as [(dbusmenu id, properties)], in order."""
        chemin_menu = self.propriete(nom, chemin_element, "org.kde.StatusNotifierItem", "Menu")
        _, (_, _, enfants) = self.appeler(nom, chemin_menu, "com.canonical.dbusmenu", "GetLayout",
                                          GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return chemin_menu, [(e[0], e[1]) for e in enfants]

    def cliquer(self, nom, chemin_menu, identifiant, sortie_attendue=False):
        """Clicks a menu item. With `sortie_attendue`, the program may end before it answers."""
        try:
            self.appeler(nom, chemin_menu, "com.canonical.dbusmenu", "Event",
                         GLib.Variant("(isvu)", (identifiant, "clicked", GLib.Variant("s", ""), 0)))
        except GLib.Error as e:
            if not (sortie_attendue and "NoReply" in e.message):
                raise

    # X, for what the window system sees.
    def x(self, *commande):
        return subprocess.run(list(commande), env=self.env, capture_output=True, text=True, check=True).stdout

    def fenetre_x(self, titre="Tarvane", delai=20):
        def chercher():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{titre}$"], env=self.env,
                               capture_output=True, text=True)
            return r.stdout.split()
        return attendre(chercher, delai, message=f"window {titre!r}")[0]

    def fermer_fenetre(self, identifiant):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
        import ctypes
        import ctypes.util

        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Evenement(ctypes.Union):
            _fields_ = [("client", ClientMessage), ("remplissage", ctypes.c_long * 24)]

        ecran = x11.XOpenDisplay(self.affichage.encode())
        if not ecran:
            raise AssertionError("cannot open the test display")
        try:
            evenement = Evenement()
            evenement.client.type = 33  # ClientMessage
            evenement.client.window = int(identifiant)
            evenement.client.message_type = x11.XInternAtom(ecran, b"WM_PROTOCOLS", 0)
            evenement.client.format = 32
            evenement.client.data[0] = x11.XInternAtom(ecran, b"WM_DELETE_WINDOW", 0)
            evenement.client.data[1] = 0  # CurrentTime
            x11.XSendEvent(ecran, int(identifiant), 0, 0, ctypes.byref(evenement))
            x11.XFlush(ecran)
        finally:
            x11.XCloseDisplay(ecran)


# The W3C WebDriver key of an element reference.
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

# The home screen shows its shutters and the loading animation is gone.
ACCUEIL_PRET = ("return !!document.querySelector('.disposition .volet') && "
                "!document.querySelector('.chargement');")


class PiloteWeb:
    """The W3C WebDriver HTTP API of WebKitWebDriver, which starts the program itself."""

    def __init__(self, environnement, programme, arguments=()):
        self.env = environnement
        self.port = port_libre()
        self.pilote = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=environnement.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        environnement.enfants.append(self.pilote)
        attendre(lambda: self._http("GET", "/status")["value"]["ready"], 15, message="WebKitWebDriver")
        reponse = self._http("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": programme, "args": list(arguments)}}}})
        self.session = reponse["value"]["sessionId"]
        self.capacites = reponse["value"]["capabilities"]

    def _http(self, methode, chemin, corps=None):
        donnees = json.dumps(corps).encode() if corps is not None else None
        requete = urllib.request.Request(f"http://127.0.0.1:{self.port}{chemin}", data=donnees, method=methode,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(requete, timeout=30) as r:
                return json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as e:
            raise AssertionError(f"WebDriver {methode} {chemin}: {e.code} {e.read().decode()}") from None

    def executer(self, script, *arguments):
        return self._http("POST", f"/session/{self.session}/execute/sync",
                          {"script": script, "args": list(arguments)})["value"]

    def executer_async(self, script, *arguments):
        """`script` ends by calling arguments[arguments.length - 1] with its result."""
        return self._http("POST", f"/session/{self.session}/execute/async",
                          {"script": script, "args": list(arguments)})["value"]

    def element(self, selecteur, methode="css selector"):
        """The WebDriver reference of the first element that `selecteur` finds."""
        reponse = self._http("POST", f"/session/{self.session}/element", {"using": methode, "value": selecteur})
        return reponse["value"][ELEMENT]

    def cliquer(self, selecteur, methode="css selector"):
        self._http("POST", f"/session/{self.session}/element/{self.element(selecteur, methode)}/click", {})

    def attendre_feuille(self, selecteur, message):
        """Waits until `selecteur` finds an element in a sheet that has come in: a click is aimed
        where its target is when the click is sent, and during the sheet's entrance that place moves."""
        attendre(lambda: self.executer(
            "const f = document.querySelector(arguments[0])?.closest('[role=dialog]');"
            " return !!f && f.getAnimations({subtree: true}).length === 0;", selecteur), message=message)

    def recharger(self, pret, delai=30, avant=""):
        """Reloads the page (after the script `avant`) and waits until the script `pret`, which
        returns a boolean, holds in the new page: the page going away must not answer for it."""
        self.executer(avant + "; window.__avantRechargement = true; location.reload();")
        attendre(lambda: self.executer("return !window.__avantRechargement && (() => {" + pret + "})();"),
                 delai, message="the page after its reload")

    def entrer_en_demonstration(self):
        """Enters the demonstration household as a returning member would, and waits for the home screen."""
        attendre(lambda: self.executer("return document.readyState === 'complete'"), message="the page")
        self.recharger(ACCUEIL_PRET, avant="localStorage.clear(); localStorage.setItem('fv.connecte', 'true');"
                                           "localStorage.setItem('fv.mode', '\"demo\"')")

    def saisir(self, selecteur, texte):
        """Types `texte` into the element, as keystrokes."""
        self._http("POST", f"/session/{self.session}/element/{self.element(selecteur)}/value", {"text": texte})

    def touche(self, code):
        """Presses and releases one key (a WebDriver key code such as "\\uE00C" for Escape)."""
        self._http("POST", f"/session/{self.session}/actions", {"actions": [{
            "type": "key", "id": "clavier", "actions": [{"type": "keyDown", "value": code},
                                                         {"type": "keyUp", "value": code}]}]})
        self._http("DELETE", f"/session/{self.session}/actions")

    def adresse(self):
        return self._http("GET", f"/session/{self.session}/url")["value"]

    def aller(self, adresse):
        return self._http("POST", f"/session/{self.session}/url", {"url": adresse})

    def fermer(self):
        try:
            self._http("DELETE", f"/session/{self.session}")
        except (AssertionError, OSError):
            pass


# Listens through the page's own events module; what arrives collects in window.__essaiRecus.
ECOUTER = """const [module, evenement, fin] = arguments;
window.__essaiRecus = [];
import(module)
  .then((m) => m.ecouter(evenement, (e) => window.__essaiRecus.push([e.event, e.payload])))
  .then(() => fin('ok'), (e) => fin(String(e)));"""


def ecouter_dans_la_page(pilote, dist, evenement):
    """Listens to `evenement` in the page through the events module of the web build in
    `dist` (the module instance the page itself loads); see `recus`."""
    modules = glob.glob(os.path.join(dist, "assets", "evenements-*.js"))
    if len(modules) != 1:
        raise AssertionError(f"the web build should have one events chunk: {modules}")
    reponse = pilote.executer_async(ECOUTER, "/assets/" + os.path.basename(modules[0]), evenement)
    if reponse != "ok":
        raise AssertionError(f"cannot listen to {evenement} in the page: {reponse}")


def recus(pilote):
    """[[event, payload]…] the page received since `ecouter_dans_la_page`."""
    return pilote.executer("return window.__essaiRecus;")


class EssaiPage(unittest.TestCase):
    """Tests that share one program, started through WebKitWebDriver in one environment.
    A subclass names the program in `programme`, prepares its environment in
    `avant_lancement` and readies the rest in `preparer`."""

    programme = None

    @classmethod
    def setUpClass(cls):
        cls.env = Environnement().__enter__()
        try:
            cls.avant_lancement()
            cls.web = PiloteWeb(cls.env, cls.programme)
            cls.preparer()
        except BaseException:
            cls.env.__exit__(None, None, None)
            raise

    @classmethod
    def avant_lancement(cls):
        pass

    @classmethod
    def preparer(cls):
        pass

    @classmethod
    def tearDownClass(cls):
        cls.web.fermer()
        cls.env.__exit__(None, None, None)
