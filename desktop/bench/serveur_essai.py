"""The test home server (web/serveur-test) as a child process of a benchmark, and what the
benchmarks ask of it: a desktop session's token, its control interface over HTTP."""
import json
import os
import subprocess
import sys
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "bout_en_bout"))
from harnais import Lignes, attendre  # noqa: E402

RACINE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TSX = os.path.join(RACINE, "web", "node_modules", ".bin", "tsx")
PRINCIPAL = os.path.join(RACINE, "web", "serveur-test", "principal.ts")
ADMIN = ("alice@exemple.fr", "alice-motdepasse")


class ServeurEssai:
    """Started with `options` (e.g. ["--foyer", "200"]) on a free port, control over HTTP on;
    stopped and waited for by `arreter` (the process is a child: nothing else reaps it)."""

    def __init__(self, *options):
        self.processus = subprocess.Popen([TSX, PRINCIPAL, "--port", "0", "--controle", *options],
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=RACINE)
        premiere = Lignes(self.processus.stdout).ligne(30)
        if not premiere.startswith("Serveur de test sur "):
            self.arreter()
            raise AssertionError(f"test server did not start: {premiere!r}")
        self.adresse = premiere.split()[-1]
        self.port = int(self.adresse.rsplit(":", 1)[1])
        # The program reaches the server by this name (its security policy admits localhost).
        self.adresse_page = f"http://localhost:{self.port}"

    def requete(self, methode, chemin, corps=None, entetes=None, delai=10):
        donnees = json.dumps(corps).encode() if corps is not None else None
        requete = urllib.request.Request(self.adresse + chemin, data=donnees, method=methode,
                                         headers={"Content-Type": "application/json", **(entetes or {})})
        with urllib.request.urlopen(requete, timeout=delai) as r:
            texte = r.read()
        return json.loads(texte) if texte else None

    def controle(self, methode, action, corps=None):
        return self.requete(methode, "/__controle/" + action, corps, {"X-Controle": "1"})

    def jeton_bureau(self):
        """A session of the administrator as the desktop program opens one."""
        return self.requete("POST", "/api/v1/auth/connexion", {
            "email": ADMIN[0], "mot_de_passe": ADMIN[1], "client": "bureau", "appareil": "banc"},
            {"X-Ferrow": "1"})["jeton"]

    def arreter(self):
        if self.processus.poll() is None:
            self.processus.terminate()
            try:
                self.processus.wait(10)
            except subprocess.TimeoutExpired:
                self.processus.kill()
                self.processus.wait()
        self.processus.stdout.close()


def ouvrir_session(pilote, serveur, pret, delai=60):
    """Signs the program's page in to `serveur` with a stored desktop session and waits for
    `pret` (a WebDriver script answering true once the home screen is up)."""
    attendre(lambda: pilote.executer("return document.readyState === 'complete'"), message="the page")
    stockage = {"fv.connecte": True, "fv.mode": "serveur", "fv.serveur": serveur.adresse_page,
                "fv.jeton": serveur.jeton_bureau()}
    pilote.recharger(pret, delai, avant=f"localStorage.clear(); for (const [k, v] of Object.entries("
                                        f"{json.dumps(stockage)})) localStorage.setItem(k, JSON.stringify(v))")
