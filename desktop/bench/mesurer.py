#!/usr/bin/python3
"""make bench: start-to-first-paint time and resident memory of Tarvane, of a bare WebKitGTK
window (the floor) and of Debian's Chromium in --app mode on the same web build, plus the
sizes of the embedded table. One run of each on this machine, under Xvfb.

"First paint" is the page's first contentful paint (performance.timeOrigin + the paint
entry) minus the moment the process started (from /proc). Memory is the sum over the
program and all its descendant processes (web, network, GPU, zygote...), read 2 s after that
paint: RSS, and PSS, which counts shared pages once.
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


def memoire(pid):
    """(RSS, PSS) in KiB of `pid` and its descendants."""
    rss = pss = 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for ligne in f:
                    if ligne.startswith("Rss:"):
                        rss += int(ligne.split()[1])
                    elif ligne.startswith("Pss:"):
                        pss += int(ligne.split()[1])
        except OSError:
            pass
    return rss, pss


def enfant_nomme(parent, nom):
    for p in descendants(parent)[1:]:
        try:
            with open(f"/proc/{p}/comm") as f:
                if f.read().strip() == nom[:15]:
                    return p
        except OSError:
            pass
    return None


FCP = ("const e = performance.getEntriesByName('first-contentful-paint')[0];"
       "return e ? [performance.timeOrigin, performance.timeOrigin + e.startTime] : null;")


def mesurer_webkit(env, programme):
    pilote = PiloteWeb(env, programme)
    try:
        pid = attendre(lambda: enfant_nomme(pilote.pilote.pid, os.path.basename(programme)), 10,
                       message="the program's process")
        depart = debut_processus(pid)
        navigation, peinture = attendre(lambda: pilote.executer(FCP), 30, message="first contentful paint")
        time.sleep(2)
        return (peinture / 1000 - depart) * 1000, (navigation / 1000 - depart) * 1000, memoire(pid)
    finally:
        pilote.fermer()


def mesurer_chromium(env, dist):
    class Silencieux(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *_):
            pass

    gestionnaire = functools.partial(Silencieux, directory=dist)
    serveur = http.server.ThreadingHTTPServer(("127.0.0.1", 0), gestionnaire)
    threading.Thread(target=serveur.serve_forever, daemon=True).start()
    profil = tempfile.mkdtemp(prefix="tarvane-banc-chromium-")
    port = port_libre()
    navigateur = shutil.which("chromium") or "/usr/bin/chromium"
    processus = subprocess.Popen(
        [navigateur, f"--app=http://127.0.0.1:{serveur.server_address[1]}/", f"--user-data-dir={profil}",
         f"--remote-debugging-port={port}", "--no-first-run", "--no-default-browser-check",
         "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-sandbox",
         "--window-size=1100,760"],
        env=env.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        depart = debut_processus(processus.pid)
        def outils_prets():
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version", timeout=2) as r:
                return r.status == 200

        attendre(outils_prets, 30, message="Chromium DevTools")
        lecteur = subprocess.run(["node", os.path.join(ICI, "chromium.mjs"), f"http://127.0.0.1:{port}",
                                  os.path.join(ICI, "..", "..", "web")], capture_output=True, text=True, timeout=60)
        lignes = lecteur.stdout.strip().splitlines()
        if not lignes:
            raise AssertionError(f"cannot read Chromium's paint: {lecteur.stderr.strip()}")
        lu = json.loads(lignes[-1])
        if lu["fcp"] is None:
            raise AssertionError("Chromium reported no first contentful paint")
        time.sleep(2)
        return (lu["fcp"] / 1000 - depart) * 1000, (lu["navigation"] / 1000 - depart) * 1000, memoire(processus.pid)
    finally:
        processus.terminate()
        try:
            processus.wait(10)
        except subprocess.TimeoutExpired:
            processus.kill()
            processus.wait()
        serveur.shutdown()
        shutil.rmtree(profil, ignore_errors=True)


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--tarvane", required=True)
    arguments.add_argument("--nue", required=True)
    arguments.add_argument("--dist", required=True)
    arguments.add_argument("--tailles", required=True)
    options = arguments.parse_args()

    resultats = {}
    with Environnement() as env:
        resultats["Tarvane"] = mesurer_webkit(env, options.tarvane)
        resultats["WebKitGTK nu"] = mesurer_webkit(env, options.nue)
        if shutil.which("chromium") or os.path.exists("/usr/bin/chromium"):
            resultats["Chromium --app"] = mesurer_chromium(env, options.dist)

    temps_ref, _, (rss_ref, pss_ref) = resultats["Tarvane"]
    print(f"{'':16} {'first paint':>15} {'(navigation)':>13} {'RSS':>18} {'PSS':>18}   ratios to Tarvane")
    for nom, (temps, navigation, (rss, pss)) in resultats.items():
        print(f"{nom:16} {temps:6.0f} ms {temps / temps_ref:4.2f}x {navigation:9.0f} ms"
              f" {rss / 1024:8.1f} MiB {rss / rss_ref:4.2f}x {pss / 1024:8.1f} MiB {pss / pss_ref:4.2f}x")
    with open(options.tailles) as f:
        tailles = json.load(f)
    print(f"embedded table: {tailles['fichiers']} files, {tailles['scripts']} scripts, "
          f"{tailles['compresse']} bytes compressed, {tailles['servi']} bytes served "
          f"({tailles['compresse'] / tailles['servi']:.1%})")


if __name__ == "__main__":
    main()
