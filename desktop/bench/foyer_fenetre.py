#!/usr/bin/python3
"""make bench-foyer, the WebKitGTK half: the home screen of a household of many shutters in the
real program's window, beside the demonstration household's and a 9-shutter household of the
same seed. The automation build (tarvane-essai) under Xvfb, driven through WebKitWebDriver: the
release build cannot be driven, and the figures need the page's own clock.

Each round, in an order that turns from round to round, signs the one window in to each
household (a stored desktop session against the test home server on http://localhost:<port>,
or the demonstration), times --rendus switches Journal → Accueil with the page probe
(sonde-foyer.js), then fires "Tout descendre" with Enter on the all-shutter panel and follows
every tile to "Exécuté" (the run fails otherwise). WebKitGTK has no long-task API: the probe
measures main-thread stalls instead, as the largest lateness of a 10 ms timer chain, and
reports beside it the longest gap between animation frames (which also grows when frames are
slow to be drawn while the main thread is free).
"""
import argparse
import json
import os
import statistics
import sys
import time

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "tests", "bout_en_bout"))
from harnais import Environnement, PiloteWeb, attendre  # noqa: E402
from serveur_essai import ServeurEssai, ouvrir_session  # noqa: E402

with open(os.path.join(ICI, "sonde-foyer.js")) as f:
    SONDE = f.read()

TUILES = "return document.querySelectorAll('.disposition .volet').length;"
PRET = "return !!document.querySelector('.disposition .volet') && !document.querySelector('.chargement');"
RENDU = ("const [n, fin] = arguments;"
         "__banc.rendu(n).then(fin, (e) => fin({erreur: String(e)}));")
TOUT_DESCENDRE = ("const b = [...document.querySelectorAll('.groupe.tous button')]"
                  ".find((e) => e.textContent.includes('Tout descendre')); b.focus(); return !!b;")


def tuiles_stables(pilote):
    avant = -1
    while True:
        time.sleep(0.3)
        n = pilote.executer(TUILES)
        if n == avant:
            return n
        avant = n


def tour(pilote, sujet, rendus):
    if sujet["serveur"] is None:
        pilote.entrer_en_demonstration()
    else:
        ouvrir_session(pilote, sujet["serveur"], PRET)
    n = tuiles_stables(pilote)
    if sujet["tuiles"] and n != sujet["tuiles"]:
        raise AssertionError(f"{sujet['nom']}: {n} tiles instead of {sujet['tuiles']}")
    sujet["tuiles"] = n
    pilote.executer(SONDE)
    for _ in range(rendus):
        r = pilote.executer_async(RENDU, n)
        if "erreur" in r:
            raise AssertionError(f"{sujet['nom']}: {r['erreur']}")
        sujet["peints"].append(r["peint"])
        sujet["rendus"].append(r["image"])
    time.sleep(0.5)
    pilote.executer(f"return __banc.suivre({n});")
    if not pilote.executer(TOUT_DESCENDRE):
        raise AssertionError("no « Tout descendre » button")
    pilote.touche("\ue007")  # Enter
    bilan = attendre(lambda: pilote.executer("return __banc.bilan();"), 90, 0.25, "the end of the fan-out")
    if bilan["executes"] != n:
        raise AssertionError(f"{sujet['nom']}: {bilan['executes']} of {n} tiles showed « Exécuté » "
                             f"({bilan['echecs']} failed, {bilan['vus']} followed)")
    sujet["eventails"].append(bilan)


def imprimer(sujets, tours, rendus):
    print(f"WebKitGTK, tarvane-essai ({tours} tours, {rendus} rendus par tour; médianes, [min–max])")
    print(f"{'foyer':40} {'tuiles':>6} {'peint ms':>16} {'×démo':>6} {'×9':>5} {'complet ms':>16} {'×démo':>6}"
          f" {'×9':>5} {'blocage max ms':>16} {'écart image ms':>14} {'style ms':>10} {'Exécuté':>8}")

    def etendue(v):
        return f"{statistics.median(v):.1f} [{min(v):.0f}–{max(v):.0f}]"

    for i, s in enumerate(sujets):
        refp = statistics.median(sujets[i - i % 3]["peints"])
        refp9 = statistics.median(sujets[i - i % 3 + 1]["peints"])
        ref = statistics.median(sujets[i - i % 3]["rendus"])
        ref9 = statistics.median(sujets[i - i % 3 + 1]["rendus"])
        p, r = s["peints"], s["rendus"]
        blocages = [b["retardMinuterie"] for b in s["eventails"]]
        moments = ", ".join(f"{b['momentRetard']:.0f}" for b in s["eventails"])
        style = (f"{statistics.median(b['styleEcart'] for b in s['eventails']):.0f}"
                 f" [{max(b['styleMax'] for b in s['eventails']):.0f}]")
        appuis = ", ".join(f"{b['appui']['tache']:.0f}/{b['appui']['image']:.0f}" for b in s["eventails"] if b["appui"])
        print(f"{s['nom']:40} {s['tuiles']:>6} "
              f"{etendue(p):>16} {statistics.median(p) / refp:>6.2f} {statistics.median(p) / refp9:>5.2f} "
              f"{etendue(r):>16} "
              f"{statistics.median(r) / ref:>6.2f} {statistics.median(r) / ref9:>5.2f} "
              f"{f'{statistics.median(blocages):.0f} [{max(blocages):.0f}]':>16} "
              f"{statistics.median(b['ecartImage'] for b in s['eventails']):>14.0f} "
              f"{style:>10} "
              f"{min(b['executes'] for b in s['eventails'])}/{s['tuiles']:<4}  à {moments} ms; appui {appuis} ms")
    print("peint : du clic sur l’onglet Accueil (depuis Journal) à la fin de la première image dessinée où"
          " chaque bloc dans la vue a son contenu")
    print("complet : du même clic à la fin de la première image dessinée avec toutes les tuiles")
    print("blocage : le plus long arrêt du fil principal pendant « Tout descendre » (WebKitGTK n’a pas d’API"
          " longtask) : le plus grand retard d’une chaîne de minuteries de 10 ms, et où il commence dans"
          " chaque tour (ms depuis « Tout descendre »)")
    print("appui : la tâche de la touche Entrée sur « Tout descendre », puis la fin de l’image suivante (ms)")
    print("écart image : le plus long intervalle entre deux images (requestAnimationFrame) sur la même durée")
    print("style : le style et la mise en page de l’image qui ouvre cet intervalle (forcés et mesurés à son"
          " rappel) ; entre crochets, les plus longs d’une image ; le reste de l’intervalle : le dessin de"
          " l’image et les tâches entre les deux")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--tarvane", required=True, action="append",
                   help="the automation build (tarvane-essai); repeated, the builds are measured in the same"
                        " rounds, interleaved")
    p.add_argument("--volets", type=int, default=200)
    p.add_argument("--tours", type=int, default=3)
    p.add_argument("--rendus", type=int, default=5)
    p.add_argument("--json", help="also write every figure to this file")
    a = p.parse_args()

    serveurs = []
    try:
        grand = ServeurEssai("--foyer", str(a.volets))
        serveurs.append(grand)
        petit = ServeurEssai("--foyer", "9")
        serveurs.append(petit)
        sujets = []
        for programme in a.tarvane:
            suffixe = f" ({programme})" if len(a.tarvane) > 1 else ""
            sujets += [
                {"nom": "démonstration" + suffixe, "serveur": None, "tuiles": 0},
                {"nom": "serveur, 9 volets" + suffixe, "serveur": petit, "tuiles": 9},
                {"nom": f"serveur, {a.volets} volets" + suffixe, "serveur": grand, "tuiles": a.volets},
            ]
        for s in sujets:
            s.update(peints=[], rendus=[], eventails=[])
        with Environnement(veilleur=True) as env:
            for t in range(a.tours):
                for j in range(len(a.tarvane)):
                    k = (j + t) % len(a.tarvane)
                    pilote = PiloteWeb(env, os.path.abspath(a.tarvane[k]))
                    try:
                        for i in range(3):
                            tour(pilote, sujets[3 * k + (i + t) % 3], a.rendus)
                    finally:
                        pilote.fermer()
                print(f"tour {t + 1}/{a.tours}", file=sys.stderr)
    finally:
        for s in serveurs:
            s.arreter()

    imprimer(sujets, a.tours, a.rendus)
    if a.json:
        with open(a.json, "w") as f:
            json.dump([{k: v for k, v in s.items() if k != "serveur"} for s in sujets], f, indent=1)


if __name__ == "__main__":
    main()
