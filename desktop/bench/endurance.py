#!/usr/bin/python3
"""make bench-endurance: the program left running against the test home server, which sends it
a live message every second and restarts twice, under Xvfb.

Two programs stand on the same server and household, each on its own display, bus and data
folder:
- the release program (tarvane), started plainly and driven by nothing, whose memory is the
  figure: no automation or inspector session is attached to its web process. Its page is
  signed in beforehand with a stored desktop session, written by the automation build run once
  in its data folder and closed again;
- the automation build (tarvane-essai) driven through WebKitWebDriver, which gives the
  commands and follows them in its page: around each restart, a command finished before it and
  one given after the reconnection must end "Exécuté" on their tiles, and the journal screen
  must then hold an executed entry for every command given, the one still under way when the
  server went down included (what that one's tile showed is printed: its last live messages
  were sent while the page was not connected).
Both receive every live message, the commands' own messages and the restarts.

Prints the release program's memory with all its descendant processes (web, network; from
/proc/*/smaps_rollup, read one after the other within a few milliseconds every 5 s) at the
start (after the home screen has settled) and at the end, as medians of the readings of the
first and the last minute, and its growth, with the driven build's beside it; the
reconnections of the real-time stream (streams the server admitted after each restart: both
programs must come back every time).
"""
import argparse
import json
import os
import statistics
import sys
import threading
import time

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "tests", "bout_en_bout"))
from harnais import Environnement, PiloteWeb, attendre  # noqa: E402
from mesurer import CHAMPS_PROPRES, champs_smaps, descendants, enfant_nomme  # noqa: E402
from serveur_essai import ServeurEssai, ouvrir_session  # noqa: E402

TICS = os.sysconf("SC_CLK_TCK")
PRET = "return !!document.querySelector('.disposition .volet') && !document.querySelector('.chargement');"

# Keeps, for every tile, the texts its progress label showed (window.__releve[id]).
RELEVER = """window.__releve = {};
const noter = (n) => {
  const t = (n.nodeType === 1 ? n : n.parentElement)?.closest('.volet[data-volet]');
  const lib = t?.querySelector('.suivi .lib')?.textContent;
  if (!t || !lib) return;
  const l = (window.__releve[t.dataset.volet] ??= []);
  if (l[l.length - 1] !== lib) l.push(lib);
};
new MutationObserver((m) => m.forEach((x) => noter(x.target)))
  .observe(document.body, {subtree: true, childList: true, characterData: true});"""

# Scrolls the element `arguments[0]` to the middle of the view, and answers after the next frame.
AMENER = """const [selecteur, fin] = arguments;
document.querySelector(selecteur).scrollIntoView({block: 'center'});
requestAnimationFrame(() => requestAnimationFrame(() => fin(true)));"""

# A tile's label and whether its strip is shown.
ETAT_TUILE = """const t = document.querySelector(`.volet[data-volet="${arguments[0]}"]`);
return t && [t.querySelector('.suivi .lib').textContent, t.querySelector('.suivi').classList.contains('visible')];"""


def par_processus(pid, fichier, valeur):
    """The sum of `valeur`(text of /proc/<p>/`fichier`) over `pid` and each of its descendants,
    by process name (a value may be a tuple, summed term by term). The files are read first and
    parsed after, so that the processes are read as close together as possible."""
    textes = []
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                nom = f.read().strip()
            with open(f"/proc/{p}/{fichier}") as f:
                textes.append((nom, f.read()))
        except OSError:
            continue
    somme = {}
    for nom, texte in textes:
        v = valeur(texte)
        if nom in somme:
            v = tuple(a + b for a, b in zip(somme[nom], v)) if isinstance(v, tuple) else somme[nom] + v
        somme[nom] = v
    return somme


# What the growth is read on. A process's PSS counts each page of a mapped file (the program,
# WebKit, Mesa, ICU…) divided by the number of processes that map it, so the program's PSS goes
# down whenever other programs on the machine map the same libraries and up when they end:
# on a shared machine it swings by some 100 MiB between readings with no change in the program.
# Its anonymous and shared-memory pages (heaps, the JavaScript heap, the painted backing stores)
# are shared with no one outside the program's own processes, so their PSS is the program's own
# memory and the figure a leak makes grow.
def pss_par_processus(pid):
    """PSS in MiB, by process name: {"pss": all of it, "propre": anonymous and shared memory}."""
    lus = par_processus(pid, "smaps_rollup", lambda texte: (
        champs_smaps(texte, "Pss") / 1024, champs_smaps(texte, *CHAMPS_PROPRES) / 1024))
    return {"pss": {n: v[0] for n, v in lus.items()}, "propre": {n: v[1] for n, v in lus.items()}}


def processus_webkit():
    """How many processes on the machine map WebKit's library (ours included)."""
    nombre = 0
    for entree in os.listdir("/proc"):
        if entree.isdigit():
            try:
                with open(f"/proc/{entree}/maps") as f:
                    nombre += "libwebkit2gtk" in f.read()
            except OSError:
                pass
    return nombre


def cpu_par_processus(pid):
    """CPU seconds used so far (user and system), by process name."""
    return par_processus(pid, "stat", lambda texte: sum(map(int, texte.rsplit(")", 1)[1].split()[11:13])) / TICS)


def resume(releves):
    """Median total and median per process of a list of samples."""
    noms = sorted({n for r in releves for n in r})
    return (statistics.median(sum(r.values()) for r in releves),
            {n: statistics.median(r.get(n, 0) for r in releves) for n in noms})


class Endurance:
    def __init__(self, pilote, serveur, programmes):
        self.pilote = pilote
        self.serveur = serveur
        self.programmes = programmes  # how many programs hold a stream to the server
        self.envois = 0
        self.envois_manques = 0
        self.commandes = []  # (moment, shutter id, action)
        self.pertes = []
        self.en_vol = []

    def message(self, k):
        """The live message of second k: a board reporting in, or a shutter moved at its button."""
        foyer = self.serveur.foyer
        if k % 2 == 0:
            carte = dict(foyer["cartes"][0], rssi=-50 - k % 20, vu_le=time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()))
            return {"type": "carte", "carte": carte}
        volet = foyer["volets"][k // 2 % len(foyer["volets"])]
        return {"type": "volet", "volet": {**volet, "derniere_action": "monter" if k % 4 == 1 else "descendre",
                                           "derniere_action_le": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
                                           "derniere_source": "bouton"}}

    def injecter(self, k):
        try:
            self.serveur.controle("POST", "injecter", {"message": self.message(k)})
            self.envois += 1
        except OSError:
            self.envois_manques += 1  # the server is restarting

    def emettre(self, arret):
        """A live message every second until `arret` is set (on its own thread)."""
        t0 = time.monotonic()
        k = 0
        while not arret.wait(max(0.0, t0 + k - time.monotonic())):
            self.injecter(k)
            k = int(time.monotonic() - t0) + 1

    def commander(self, volet, action, moment):
        bouton = f'.volet[data-volet="{volet}"] button.cmd.{"up" if action == "monter" else "down"}'
        self.pilote.executer("window.__releve[arguments[0]] = [];", volet)
        # Home blocks out of view are neither laid out nor painted until they come near it, and
        # WebDriver finds nothing to click on them: the tile is brought into view first, as a
        # user would scroll to it, and clicked once a frame has drawn it.
        self.pilote.executer_async(AMENER, bouton)
        self.pilote.cliquer(bouton)
        self.commandes.append((moment, volet, action))

    def fin_de_commande(self, volet, moment, delai=30):
        """Waits until the tile has shown « Exécuté » and its strip has gone; None when it did,
        else what it showed."""
        try:
            attendre(lambda: (lambda e: e and not e[1])(self.pilote.executer(ETAT_TUILE, volet)) and
                     "Exécuté" in (self.pilote.executer("return window.__releve[arguments[0]];", volet) or []),
                     delai, 0.2, f"« Exécuté » on {volet} ({moment})")
            return None
        except AssertionError:
            vus = self.pilote.executer("return window.__releve[arguments[0]];", volet)
            return f"{moment}: {volet} showed {vus}, now {self.pilote.executer(ETAT_TUILE, volet)}"

    def suivre_jusquau_bout(self, volet, moment):
        perte = self.fin_de_commande(volet, moment)
        if perte:
            self.pertes.append(perte)

    def admises(self):
        return self.serveur.controle("GET", "sockets")["admises"]

    def redemarrage(self, numero, attente_avant, pause_s):
        """A command finished, a command under way as the server goes down, one after it is back."""
        self.commander("v-chambre", "descendre", f"avant le redémarrage {numero}")
        self.suivre_jusquau_bout("v-chambre", f"avant le redémarrage {numero}")
        avant = self.admises()
        self.commander("v-cuisine", "descendre" if numero % 2 else "monter", f"pendant le redémarrage {numero}")
        time.sleep(attente_avant)
        self.serveur.controle("POST", "redemarrer", {"pause": int(pause_s * 1000)})
        attendre(lambda: self.admises() >= avant + self.programmes, 90, 0.5,
                 f"the reconnections after restart {numero}")
        attendre(lambda: self.pilote.executer(PRET), 30, message="the home screen after the reload")
        # Its last messages went out while the server was down: what the tile makes of it is
        # reported, its journal entry checked with the others.
        self.en_vol.append(self.fin_de_commande("v-cuisine", f"pendant le redémarrage {numero}", 10)
                           or f"pendant le redémarrage {numero}: Exécuté")
        self.commander("v-chambre", "monter", f"après le redémarrage {numero}")
        self.suivre_jusquau_bout("v-chambre", f"après le redémarrage {numero}")

    def journal_complet(self):
        """Each command given has an executed entry on the journal screen (the page's journal,
        reloaded from the server after each reconnection)."""
        self.pilote.cliquer("//aside//button[normalize-space()='Journal']", "xpath")
        attendre(lambda: self.pilote.executer("return document.querySelectorAll('.entree').length > 0"),
                 message="the journal screen")
        lignes = self.pilote.executer("return [...document.querySelectorAll('.entree')].map((e) => e.textContent);")
        noms = {v["id"]: v["nom"] for v in self.serveur.foyer["volets"]}
        manquantes = []
        attendues = {}
        for _, volet, action in self.commandes:
            cle = f"{noms[volet]} · {action}"
            attendues[cle] = attendues.get(cle, 0) + 1
        for cle, nombre in attendues.items():
            trouvees = sum(1 for t in lignes if cle in t and "exécuté" in t and "non exécuté" not in t)
            if trouvees < nombre:
                manquantes.append(f"{cle}: {trouvees} of {nombre}")
        self.pilote.cliquer("//aside//button[normalize-space()='Accueil']", "xpath")
        return manquantes


def lancer_connecte(env, essai, programme, serveur):
    """Starts `programme` plainly in `env`, signed in to `serveur`: the automation build, run
    once in the same data folder, stores the session in the page's local storage and is closed;
    answers once the program's stream has been admitted."""
    pilote = PiloteWeb(env, essai)
    ouvrir_session(pilote, serveur, PRET)
    pilote.fermer()
    attendre(lambda: not enfant_nomme(pilote.pilote.pid, os.path.basename(essai)), 20,
             message="the automation build to end")
    pilote.pilote.terminate()
    pilote.pilote.wait(10)
    avant = serveur.controle("GET", "sockets")["admises"]
    processus = env.lancer(programme)
    attendre(lambda: serveur.controle("GET", "sockets")["admises"] > avant, 60, 0.5,
             "the release program's stream")
    return processus


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--tarvane", required=True, help="the release program (tarvane), whose memory is read")
    p.add_argument("--essai", required=True, help="the automation build (tarvane-essai), which gives the commands")
    p.add_argument("--minutes", type=float, default=10)
    p.add_argument("--pause", type=float, default=3, help="seconds the server stays down at each restart")
    p.add_argument("--json", help="also write the memory readings to this file")
    a = p.parse_args()
    essai = os.path.abspath(a.essai)

    serveur = ServeurEssai()
    try:
        with Environnement() as env_seul, Environnement() as env:
            pid = lancer_connecte(env_seul, essai, os.path.abspath(a.tarvane), serveur).pid
            pilote = PiloteWeb(env, essai)
            try:
                pid_essai = attendre(lambda: enfant_nomme(pilote.pilote.pid, os.path.basename(essai)), 10,
                                     message="the automation build's process")
                ouvrir_session(pilote, serveur, PRET)
                jeton = pilote.executer("return JSON.parse(localStorage.getItem('fv.jeton'));")
                serveur.foyer = serveur.requete("GET", "/api/v1/foyers/f-maison/cartes",
                                                entetes={"Authorization": "Bearer " + jeton})
                serveur.foyer = {"cartes": serveur.foyer,
                                 "volets": [v for c in serveur.foyer for v in c["volets"]]}
                pilote.executer(RELEVER)
                e = Endurance(pilote, serveur, 2)
                time.sleep(10)
                admises_debut = e.admises()
                t0 = time.monotonic()
                duree = a.minutes * 60
                # Memory every five seconds; the start and the end are medians over a minute of them,
                # so that neither lands on a collection of the JavaScript heap or its absence.
                releves = []
                pilotes = []
                prochain = 0.0
                cpu_debut = cpu_par_processus(pid)
                arret = threading.Event()
                emetteur = threading.Thread(target=e.emettre, args=(arret,))
                emetteur.start()
                try:
                    for numero, moment in ((1, duree / 3), (2, 2 * duree / 3), (None, duree)):
                        while (ecoule := time.monotonic() - t0) < moment:
                            if ecoule >= prochain:
                                releves.append((ecoule, pss_par_processus(pid), processus_webkit()))
                                pilotes.append((ecoule, pss_par_processus(pid_essai)["propre"]))
                                prochain = ecoule + 5
                            time.sleep(max(0.0, min(moment, prochain) - ecoule))
                        if numero:
                            e.redemarrage(numero, 0.3, a.pause)
                finally:
                    arret.set()
                    emetteur.join()
                cpu_fin = cpu_par_processus(pid)
                duree_reelle = time.monotonic() - t0
                admises = e.admises() - admises_debut
                ouvertes = serveur.controle("GET", "sockets")["ouvertes"]
                manquantes = e.journal_complet()
            finally:
                pilote.fermer()
    finally:
        serveur.arreter()

    print(f"Endurance : tarvane (build de production, sans pilote ni inspecteur), {a.minutes:g} min, un message"
          f" par seconde ({e.envois} envoyés, {e.envois_manques} pendant les redémarrages), 2 redémarrages ;"
          f" les commandes sont données et suivies par tarvane-essai (piloté par WebKitWebDriver) sur le même serveur")
    fenetre = min(60, duree / 3)

    def debut_fin(series):
        return (resume([r for t, r in series if t < fenetre]), resume([r for t, r in series if t >= duree - fenetre]))

    (debut, debut_par), (fin, fin_par) = debut_fin([(t, r["propre"]) for t, r, _ in releves])
    webkit = [n for _, _, n in releves]
    propres = [sum(r["propre"].values()) for _, r, _ in releves]
    print(f"Mémoire propre (PSS des pages anonymes et partagées du programme et de ses processus, médiane"
          f" des relevés toutes les 5 s de la première et de la dernière {fenetre:.0f} s) : début {debut:.1f} Mio,"
          f" fin {fin:.1f} Mio, croissance {100 * (fin - debut) / debut:+.1f} %"
          f" (relevés de {min(propres):.1f} à {max(propres):.1f} Mio)")
    for nom in fin_par:
        print(f"  {nom:22} {debut_par.get(nom, 0):7.1f} → {fin_par[nom]:7.1f} Mio")
    (debut_essai, _), (fin_essai, _) = debut_fin(pilotes)
    print(f"  pour comparaison, tarvane-essai piloté : {debut_essai:.1f} → {fin_essai:.1f} Mio,"
          f" {100 * (fin_essai - debut_essai) / debut_essai:+.1f} %")
    pss_debut, _ = resume([{"": sum(r["pss"].values())} for t, r, _ in releves if t < fenetre])
    pss_fin, _ = resume([{"": sum(r["pss"].values())} for t, r, _ in releves if t >= duree - fenetre])
    totaux = [sum(r["pss"].values()) for _, r, _ in releves]
    print(f"PSS entière (médianes) : début {pss_debut:.1f} Mio, fin {pss_fin:.1f} Mio (relevés de {min(totaux):.0f}"
          f" à {max(totaux):.0f} Mio) ; elle compte les pages des bibliothèques divisées par le nombre de processus"
          f" qui les projettent, et {min(webkit)} à {max(webkit)} processus de la machine projetaient WebKit")
    print("CPU pendant l’endurance (part d’un cœur) : " + ", ".join(
        f"{nom} {100 * (cpu_fin[nom] - cpu_debut.get(nom, 0)) / duree_reelle:.0f} %" for nom in cpu_fin))
    print("Par minute (mémoire propre / PSS entière / processus WebKit) : " + ", ".join(
        f"{t / 60:.0f} min {sum(r['propre'].values()):.0f}/{sum(r['pss'].values()):.0f}/{n}"
        for t, r, n in releves[::12]))
    print(f"Flux temps réel admis par le serveur après les redémarrages : {admises} pour 2 programmes"
          f" (ouverts à la fin : {ouvertes})")
    print(f"Commandes données : {len(e.commandes)} ; état perdu : {len(e.pertes)}")
    for perte in e.pertes:
        print("  tuile :", perte)
    for ligne in e.en_vol:
        print("  commande en cours au redémarrage :", ligne)
    for m in manquantes:
        print("  journal : entrée manquante", m)
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"releves": releves, "pilote": pilotes, "cpu": [cpu_debut, cpu_fin], "duree": duree_reelle},
                      f, indent=1)
    if e.pertes or manquantes or admises < 2 * e.programmes or ouvertes < e.programmes:
        sys.exit(1)


if __name__ == "__main__":
    main()
