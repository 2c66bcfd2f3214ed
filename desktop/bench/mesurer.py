#!/usr/bin/python3
"""make bench: start-up and memory of Tarvane beside its floors and Chromium, on the same
web build, under Xvfb. Several passes (7 by default), the subjects interleaved within each
pass; every figure is printed as the median with the minimum and maximum, and ratios are
ratios of medians.

Subjects:
- Tarvane: its times come from the automation build (the same sources, whose page clock
  WebKitWebDriver can read); its memory from the release program, started plainly.
- WebKitGTK, blank page: a bare GTK window with a web view on a one-dot page (the process
  floor).
- WebKitGTK, same page: the same bare window showing the same web build from plain files over
  a local http server (the page floor: what the page costs without our layer).
- Chromium --app on the same build and server (run as root here, so without its sandbox,
  which flatters its memory).

Figures: process start to the page's first contentful paint and to the sign-in screen being
interactive (its "Se connecter" button enabled; on the web subjects that includes the page's
failing health check); RSS and PSS of the program and all its processes 2 s after the paint
and again after the idle time (60 s by default, in the first 3 passes), with the window left
alone, each subject running alone; the embedded
table's compressed and served bytes and the script bytes loaded before the first paint.
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "tests", "bout_en_bout"))
from harnais import Environnement, PiloteWeb, attendre, port_libre  # noqa: E402

MESURE_PAGE = open(os.path.join(ICI, "mesure-page.js")).read()
ANIMATION_PAGE = open(os.path.join(ICI, "animation-page.js")).read()

TICS = os.sysconf("SC_CLK_TCK")


def debut_processus(pid):
    """Epoch seconds at which `pid` started (10 ms resolution)."""
    with open(f"/proc/{pid}/stat") as f:
        champs = f.read().rsplit(")", 1)[1].split()
    depuis_demarrage = int(champs[19]) / TICS
    with open("/proc/uptime") as f:
        maintenant_depuis_demarrage = float(f.read().split()[0])
    return time.time() - (maintenant_depuis_demarrage - depuis_demarrage)


def descendants(pid):
    enfants = {}
    for entree in os.listdir("/proc"):
        if entree.isdigit():
            try:
                with open(f"/proc/{entree}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                enfants.setdefault(parent, []).append(int(entree))
            except OSError:
                pass
    tous, a_voir = [pid], [pid]
    while a_voir:
        for e in enfants.get(a_voir.pop(), []):
            tous.append(e)
            a_voir.append(e)
    return tous


# The fields of a smaps_rollup that make a process's own memory: its anonymous and
# shared-memory pages. File pages (the libraries) count in a PSS divided by the number of
# processes mapping them, so other programs on the machine move it.
CHAMPS_PROPRES = ("Pss_Anon", "Pss_Shmem")


def champs_smaps(texte, *noms):
    """The sum of the named fields of a smaps_rollup text, in KiB."""
    return sum(int(ligne.split()[1]) for ligne in texte.splitlines() if ligne.split(":")[0] in noms)


def memoire(pid):
    """(RSS, PSS, own PSS) in KiB of `pid` and its descendants."""
    rss = pss = propre = 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                texte = f.read()
        except OSError:
            continue
        rss += champs_smaps(texte, "Rss")
        pss += champs_smaps(texte, "Pss")
        propre += champs_smaps(texte, *CHAMPS_PROPRES)
    return rss, pss, propre


def enfant_nomme(parent, nom):
    for p in descendants(parent)[1:]:
        try:
            with open(f"/proc/{p}/comm") as f:
                if f.read().strip() == nom[:15]:
                    return p
        except OSError:
            pass
    return None


class Serveur:
    """The web build over plain http on 127.0.0.1, for the page floor and Chromium."""

    def __init__(self, dist):
        class Silencieux(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *_):
                pass

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Silencieux, directory=dist))
        threading.Thread(target=self.http.serve_forever, daemon=True).start()
        self.adresse = f"http://127.0.0.1:{self.http.server_address[1]}/"

    def fermer(self):
        self.http.shutdown()


class Lancement:
    """One subject started in its own environment (display, bus, folders): `paint` and
    `interactif` in epoch seconds, `debut` when its process started, `pid` its process."""

    def __init__(self, nom):
        self.nom = nom
        self.env = Environnement().__enter__()
        # What a user's machine does, not what the tests force: painting is the program's choice.
        self.env.env.pop("WEBKIT_SKIA_ENABLE_CPU_RENDERING", None)
        self.pilote = None
        self.processus = None
        self.profil = None
        self.pid = self.debut = self.paint = self.interactif = None
        self.borne = False
        self.animation = None
        self.memoire = []

    def lire_page(self, lu):
        self.paint = (lu["origine"] + lu["fcp"]) / 1000
        if lu.get("interactif") is not None:
            self.interactif = (lu["origine"] + lu["interactif"]) / 1000
            self.borne = bool(lu.get("borne"))

    def webkit(self, programme, arguments=(), vide=False):
        self.pilote = PiloteWeb(self.env, programme, arguments)
        self.pid = attendre(lambda: enfant_nomme(self.pilote.pilote.pid, os.path.basename(programme)), 10,
                            message="the program's process")
        self.debut = debut_processus(self.pid)
        self.lire_page(self.pilote.executer_async(MESURE_PAGE, vide))
        return self

    def direct(self, programme, apres_debut):
        """Started plainly (no automation); its paint is taken `apres_debut` s after its start."""
        self.processus = self.env.lancer(programme)
        self.pid = self.processus.pid
        self.debut = debut_processus(self.pid)
        self.paint = self.debut + apres_debut
        return self

    def chromium(self, adresse, web):
        self.profil = tempfile.mkdtemp(prefix="tarvane-banc-chromium-")
        port = port_libre()
        navigateur = shutil.which("chromium") or "/usr/bin/chromium"
        self.processus = subprocess.Popen(
            [navigateur, f"--app={adresse}", f"--user-data-dir={self.profil}",
             f"--remote-debugging-port={port}", "--no-first-run", "--no-default-browser-check",
             "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-sandbox",
             "--window-size=1100,760"],
            env=self.env.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env.enfants.append(self.processus)
        self.pid = self.processus.pid
        self.debut = debut_processus(self.pid)

        def outils_prets():
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version", timeout=2) as r:
                return r.status == 200

        attendre(outils_prets, 30, message="Chromium DevTools")
        lecteur = subprocess.run(["node", os.path.join(ICI, "chromium.mjs"), f"http://127.0.0.1:{port}", web],
                                 capture_output=True, text=True, timeout=60)
        lignes = lecteur.stdout.strip().splitlines()
        lu = json.loads(lignes[-1]) if lignes else None
        if not lu:
            raise AssertionError(f"cannot read Chromium's page clock: {lecteur.stderr.strip()}")
        self.lire_page(lu)
        return self

    def animer(self):
        """Frames per second and the worst gap between frames of a 2 s full-window animation."""
        lu = self.pilote.executer_async(ANIMATION_PAGE)
        self.animation = (lu["images"] / lu["secondes"], lu["pireEcart"])

    def mesurer_memoire(self, apres_paint):
        attente = self.paint + apres_paint - time.time()
        if attente > 0:
            time.sleep(attente)
        self.memoire.append(memoire(self.pid))

    def fermer(self):
        if self.pilote:
            self.pilote.fermer()
        self.env.__exit__(None, None, None)
        if self.profil:
            shutil.rmtree(self.profil, ignore_errors=True)


def scripts_avant_paint(dist):
    """Bytes of the scripts the page loads before it can paint: the entry module of
    index.html and, recursively, its static imports (dynamic imports load later)."""
    import re

    with open(os.path.join(dist, "index.html")) as f:
        a_voir = re.findall(r'<script[^>]*type="module"[^>]*src="/([^"]+)"', f.read())
    vus = set()
    while a_voir:
        chemin = a_voir.pop()
        if chemin in vus:
            continue
        vus.add(chemin)
        with open(os.path.join(dist, chemin)) as f:
            source = f.read()
        dossier = os.path.dirname(chemin)
        for relatif in re.findall(r'(?:\bfrom|\bimport)\s*"(\./[^"]+\.js)"', source):
            a_voir.append(os.path.normpath(os.path.join(dossier, relatif)))
    return sum(os.path.getsize(os.path.join(dist, c)) for c in vus), sorted(vus)


def mediane(valeurs):
    v = sorted(valeurs)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def un_sujet(nom, options, serveur):
    """One subject alone (PSS divides shared pages among every process that maps them, so
    no other subject runs meanwhile): its times, and its memory 2 s after its paint and, when
    `options.repos` is set, again once it has sat idle that long."""
    web = os.path.join(ICI, "..", "..", "web")
    resultat = {}
    programmes = options.programmes.get(nom)
    if programmes:
        # Times from the automation build, closed before the release program starts.
        essai = Lancement(f"{nom} (automation)")
        try:
            essai.webkit(programmes[0])
            essai.animer()
        finally:
            essai.fermer()
        resultat = {"paint": (essai.paint - essai.debut) * 1000,
                    "interactif": (essai.interactif - essai.debut) * 1000, "borne": essai.borne,
                    "animation": essai.animation}
    lance = Lancement(nom)
    try:
        if programmes:
            lance.direct(programmes[1], essai.paint - essai.debut)
        elif nom == "WebKitGTK, blank page":
            lance.webkit(options.nue, vide=True)
        elif nom == "WebKitGTK, same page":
            lance.webkit(options.nue, [serveur.adresse])
            lance.animer()
        else:
            lance.chromium(serveur.adresse, web)
        if not programmes:
            resultat = {"paint": (lance.paint - lance.debut) * 1000,
                        "interactif": (lance.interactif - lance.debut) * 1000 if lance.interactif else None,
                        "borne": lance.borne, "animation": lance.animation}
        lance.mesurer_memoire(2 + (2.5 if lance.animation else 0))
        if options.repos_passe:
            lance.mesurer_memoire(options.repos)
        resultat["memoire"] = lance.memoire
    finally:
        lance.fermer()
    return resultat


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--tarvane", required=True, help="the release program")
    arguments.add_argument("--essai", required=True, help="the automation build of the same sources")
    arguments.add_argument("--nue", required=True)
    arguments.add_argument("--dist", required=True)
    arguments.add_argument("--tailles", required=True)
    arguments.add_argument("--comparer", nargs=2, metavar=("ESSAI", "PROGRAMME"),
                           help="another build of Tarvane (its automation build, then its release program),"
                                " measured in the same interleaved passes: a before/after on this loaded machine")
    arguments.add_argument("--passes", type=int, default=7)
    arguments.add_argument("--repos", type=float, default=60, help="idle seconds before the second memory reading")
    arguments.add_argument("--passes-repos", type=int, default=3, help="how many passes also take the idle reading")
    options = arguments.parse_args()

    options.programmes = {"Tarvane": (options.essai, options.tarvane)}
    sujets = ["Tarvane", "WebKitGTK, blank page", "WebKitGTK, same page"]
    if options.comparer:
        options.programmes["Tarvane, compared"] = tuple(options.comparer)
        sujets.insert(1, "Tarvane, compared")
    if shutil.which("chromium") or os.path.exists("/usr/bin/chromium"):
        sujets.append("Chromium --app")
    serveur = Serveur(options.dist)
    passes = []
    try:
        for i in range(options.passes):
            # The order turns from pass to pass, so that no subject always goes first.
            ordre = sujets[i % len(sujets):] + sujets[:i % len(sujets)]
            options.repos_passe = i < options.passes_repos
            passes.append({nom: un_sujet(nom, options, serveur) for nom in ordre})
            print(f"pass {i + 1}/{options.passes} done", file=sys.stderr, flush=True)
    finally:
        serveur.fermer()
    imprimer(passes, sujets, options)


def imprimer(passes, sujets, options):
    def serie(nom, cle):
        return [p[nom][cle] for p in passes if p[nom].get(cle) is not None]

    def memoires(nom, i, j):
        return [p[nom]["memoire"][i][j] / 1024 for p in passes if len(p[nom]["memoire"]) > i]

    lignes = {}
    for nom in sujets:
        lignes[nom] = {
            "first paint (ms)": serie(nom, "paint"),
            "interactive (ms)": serie(nom, "interactif"),
            "animation (frames/s)": [a[0] for a in serie(nom, "animation")],
            "animation, worst frame gap (ms)": [a[1] for a in serie(nom, "animation")],
            "RSS at paint + 2 s (MiB)": memoires(nom, 0, 0),
            "PSS at paint + 2 s (MiB)": memoires(nom, 0, 1),
            f"RSS after {options.repos:g} s idle (MiB)": memoires(nom, 1, 0),
            f"PSS after {options.repos:g} s idle (MiB)": memoires(nom, 1, 1),
            "own PSS (anonymous and shared memory) at paint + 2 s (MiB)": memoires(nom, 0, 2),
            f"own PSS after {options.repos:g} s idle (MiB)": memoires(nom, 1, 2),
        }
    print(f"{len(passes)} passes (the idle readings in the first {min(options.passes_repos, len(passes))});"
          " median [min – max]; ratios of medians to Tarvane")
    for figure in lignes[sujets[0]]:
        print(f"\n{figure}")
        reference = mediane(lignes["Tarvane"][figure]) if lignes["Tarvane"][figure] else None
        for nom in sujets:
            v = lignes[nom][figure]
            if not v:
                print(f"  {nom:24} —")
                continue
            m = mediane(v)
            ratio = f"{m / reference:5.2f}x" if reference else ""
            print(f"  {nom:24} {m:8.1f} [{min(v):.1f} – {max(v):.1f}] {ratio}")
    bornes = sum(1 for p in passes if p["Tarvane"].get("borne"))
    if bornes:
        print(f"\n(interactive: in {bornes} Tarvane passes the page was already interactive when first read,"
              " so the figure is an upper bound)")

    def rapport(a, b, figure):
        return mediane(lignes[a][figure]) / mediane(lignes[b][figure])

    print("\ntargets")
    print(f"  first paint / page floor: {rapport('Tarvane', 'WebKitGTK, same page', 'first paint (ms)'):.2f} (≤ 1.15)")
    if "Chromium --app" in sujets:
        print(f"  first paint / Chromium --app: {rapport('Tarvane', 'Chromium --app', 'first paint (ms)'):.2f} (≤ 1.00)")
        print(f"  PSS at paint + 2 s / Chromium --app: {rapport('Tarvane', 'Chromium --app', 'PSS at paint + 2 s (MiB)'):.2f}"
              " (≤ 0.60; Chromium without its sandbox)")
        figure = "own PSS (anonymous and shared memory) at paint + 2 s (MiB)"
        print(f"  own PSS at paint + 2 s / Chromium --app: {rapport('Tarvane', 'Chromium --app', figure):.2f}"
              " (what other programs mapping the same libraries do not move)")
    with open(options.tailles) as f:
        tailles = json.load(f)
    octets, scripts = scripts_avant_paint(options.dist)
    print(f"  embedded table: {tailles['fichiers']} files, {tailles['scripts']} scripts, "
          f"{tailles['compresse']} bytes compressed, {tailles['servi']} bytes served (≤ 485738)")
    print(f"  script before the first paint: {octets} bytes in {len(scripts)} files (≤ 150000): {', '.join(scripts)}")


if __name__ == "__main__":
    main()
