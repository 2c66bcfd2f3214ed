"""The self-update inside the real program: a local https feed whose certificate authority
the test makes and trusts, packages signed at test time with Debian's minisign, a copy of
the program replaced in place and started again."""
import base64
import ctypes
import signal
import json
import os
import shutil
import sys
import time
import unittest

from commun import Environnement, PiloteWeb, appeler, page_prete
from publication import Serveur, certificats, executer, signer
from gi.repository import GLib

PROGRAMME = sys.argv[2] if len(sys.argv) > 2 else None
# The same program built as version 0.7.6.
SUIVANT = sys.argv[3] if len(sys.argv) > 3 else None
CHEMIN_FLUX = "/tarvane/tarvane/raw/branch/versions/latest.json"
CHEMIN_PAQUET = "/tarvane/tarvane/releases/tarvane-linux-x86_64"

TELECHARGER = """
const [rid, fini] = arguments;
const bureau = window.__TARVANE_BUREAU__;
const evenements = [];
const canal = bureau.enregistrer((index, message) => evenements.push([index, message]));
const commande = 'plugin:updater|download_and_install';
bureau.invoquer(commande, {rid, onEvent: '__CANAL__:' + canal})
  .then(async r => { const texte = await r.text(); setTimeout(() => fini({ok: r.ok, texte, evenements}), 300); })
  .catch(e => fini({ok: false, texte: 'fetch: ' + e, evenements}));
"""


def publication_d_essai(env):
    """A certificate authority, a feed server it vouches for, the release key pair and a
    stranger's, all made now in the environment's folder; the test program's environment
    points at them. Answers the server."""
    d = env.dossier
    autorite, certificat, cle_serveur = certificats(d)
    for nom in ("publication", "etrangere"):
        executer("minisign", "-G", "-W", "-f", "-p", f"{d}/{nom}.pub", "-s", f"{d}/{nom}.key")
    serveur = Serveur(certificat, cle_serveur)
    with open(f"{d}/publication.pub", "rb") as f:
        cle = base64.b64encode(f.read()).decode()
    env.env.update({"TARVANE_ESSAI_FLUX": serveur.adresse(CHEMIN_FLUX), "TARVANE_ESSAI_CLE": cle,
                    "TARVANE_ESSAI_AUTORITES": autorite})
    return serveur


def adopter_les_orphelins():
    """The restarted program outlives the one that started it: have it reparented to this
    test, which waits for it, rather than to a process 1 that may not."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def attendre_les_orphelins():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


class MiseAJour(unittest.TestCase):
    def setUp(self):
        adopter_les_orphelins()
        self.env = Environnement().__enter__()
        self.dossier = d = self.env.dossier
        self.serveur = publication_d_essai(self.env)
        # The installed program: a copy of the test program in a folder of its own.
        os.makedirs(f"{d}/installe")
        self.installe = f"{d}/installe/tarvane"
        shutil.copy2(PROGRAMME, self.installe)
        with open(self.installe, "rb") as f:
            self.original = f.read()

    def tearDown(self):
        self.serveur.arreter()
        self.env.__exit__(None, None, None)
        attendre_les_orphelins()

    def publier(self, version="0.7.6", contenu=b"", servi=None, cle="publication", commentaire=None,
                url=None, couper=None, editer=None):
        fichier = os.path.join(self.dossier, "a-signer")
        with open(fichier, "wb") as f:
            f.write(contenu)
        commentaire = commentaire or f"tarvane {version} linux-x86_64"
        signature = signer(f"{self.dossier}/{cle}.key", fichier, commentaire)
        if editer:
            signature = editer(signature)
        flux = {"version": version, "notes": "- Volets plus rapides", "pub_date": "2026-12-30T09:00:00Z",
                "platforms": {"linux-x86_64": {"url": url or self.serveur.adresse(CHEMIN_PAQUET),
                                               "signature": base64.b64encode(signature).decode()}}}
        self.serveur.reponses[CHEMIN_FLUX] = (200, json.dumps(flux).encode(), None)
        self.serveur.reponses[CHEMIN_PAQUET] = (200, contenu if servi is None else servi, couper)

    def installe_intact(self):
        with open(self.installe, "rb") as f:
            return f.read() == self.original

    def test_mise_a_jour(self):
        pilote = PiloteWeb(self.env, self.installe)
        try:
            page_prete(pilote)

            # An equal version is not offered; a newer one is.
            self.publier(version="0.7.5", contenu=b"x")
            self.assertEqual(appeler(pilote, "plugin:updater|check"), {"ok": True, "texte": "null"})
            self.publier(version="0.7.6", contenu=b"x")
            r = appeler(pilote, "plugin:updater|check")
            self.assertTrue(r["ok"], r)
            offre = json.loads(r["texte"])
            self.assertEqual((offre["version"], offre["body"], offre["date"]),
                             ("0.7.6", "- Volets plus rapides", "2026-12-30T09:00:00Z"))
            self.assertIsInstance(offre["rid"], int)

            # Each of these is refused and leaves the program untouched.
            nouveau = b"un paquet refuse\n" * 64
            cas = [
                ("tampered", dict(contenu=nouveau, servi=nouveau + b"#"), "does not match"),
                ("wrong key", dict(contenu=nouveau, cle="etrangere"), "another key"),
                ("edited trusted comment",
                 dict(contenu=nouveau, editer=lambda s: s.replace(b"0.7.6 linux", b"0.7.7 linux")), "trusted comment"),
                ("older build under a higher version",
                 dict(version="0.8.0", contenu=nouveau, commentaire="tarvane 0.7.4 linux-x86_64"), "signed for"),
                ("cut download", dict(contenu=nouveau * 50, couper=100), "cut"),
            ]
            for nom, publication, motif in cas:
                self.publier(**publication)
                r = appeler(pilote, "plugin:updater|check")
                self.assertTrue(r["ok"], f"{nom}: {r}")
                resultat = pilote.executer_async(TELECHARGER, json.loads(r["texte"])["rid"])
                self.assertFalse(resultat["ok"], nom)
                self.assertIn(motif, resultat["texte"], nom)
                self.assertNotIn("Finished", [m.get("event") for _, m in resultat["evenements"]], nom)
                self.assertTrue(self.installe_intact(), nom)

            # A package address that is not https is refused at the check already.
            self.publier(contenu=nouveau, url=self.serveur.adresse(CHEMIN_PAQUET, "http"))
            r = appeler(pilote, "plugin:updater|check")
            self.assertFalse(r["ok"])
            self.assertIn("not https", r["texte"])
            self.assertTrue(self.installe_intact())

            # A good package, the program built as 0.7.6: progress in order with the right
            # total, then the program replaced.
            with open(SUIVANT, "rb") as f:
                nouveau = f.read()
            self.publier(contenu=nouveau)
            rid = json.loads(appeler(pilote, "plugin:updater|check")["texte"])["rid"]
            resultat = pilote.executer_async(TELECHARGER, rid)
            self.assertTrue(resultat["ok"], resultat)
            evenements = [m for _, m in sorted(resultat["evenements"], key=lambda e: e[0])]
            self.assertEqual([i for i, _ in sorted(resultat["evenements"])], list(range(len(evenements))))
            self.assertEqual(evenements[0], {"event": "Started", "data": {"contentLength": len(nouveau)}})
            self.assertEqual(evenements[-1], {"event": "Finished"})
            self.assertEqual(sum(e["data"]["chunkLength"] for e in evenements[1:-1]), len(nouveau))
            self.assertTrue(all(e["event"] == "Progress" for e in evenements[1:-1]))
            with open(self.installe, "rb") as f:
                self.assertTrue(f.read() == nouveau)
            self.assertEqual(os.stat(self.installe).st_mode & 0o777, 0o755)
            self.assertEqual(os.listdir(os.path.dirname(self.installe)), ["tarvane"])

            # Restarting starts the new program from the same path and ends this one, which
            # may take the WebDriver session down before the answer comes back.
            self.env.element_enregistre()  # this program's tray item
            try:
                r = appeler(pilote, "plugin:process|restart")
                self.assertTrue(r["ok"], r)
            except AssertionError as e:
                self.assertIn("WebDriver", str(e))
            nom, _ = self.env.element_enregistre(30)  # the restarted program's tray item
            (pid,) = self.env.appeler("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "GetConnectionUnixProcessID", GLib.Variant("(s)", (nom,)), "(u)")
            self.assertEqual(os.readlink(f"/proc/{pid}/exe"), self.installe)
            os.kill(pid, signal.SIGTERM)
        finally:
            pilote.fermer()

        # Started again, the installed program is the new version: it says so, and the feed's
        # 0.7.6 is no longer newer than itself.
        pilote = PiloteWeb(self.env, self.installe)
        try:
            page_prete(pilote)
            self.assertEqual(appeler(pilote, "plugin:app|version"), {"ok": True, "texte": '"0.7.6"'})
            self.publier(version="0.7.6", contenu=b"x")
            self.assertEqual(appeler(pilote, "plugin:updater|check"), {"ok": True, "texte": "null"})
            self.publier(version="0.7.7", contenu=b"x")
            r = appeler(pilote, "plugin:updater|check")
            self.assertTrue(r["ok"], r)
            self.assertEqual(json.loads(r["texte"])["currentVersion"], "0.7.6")
        finally:
            pilote.fermer()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
