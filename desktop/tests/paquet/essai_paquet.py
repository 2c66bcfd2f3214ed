#!/usr/bin/python3
"""The Debian package of the release program (make paquet): what it holds, that Debian's
checkers accept it, and the program unpacked from it under Xvfb: it starts with its window
and tray, hands a second start over to itself, and its self-update, being a packaged
installation, answers "not supported" and replaces nothing."""
import base64
import configparser
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ICI = os.path.dirname(os.path.abspath(__file__))
RACINE = os.path.abspath(os.path.join(ICI, "..", "..", ".."))
sys.path.insert(0, os.path.join(ICI, "..", "bout_en_bout"))
sys.path.insert(0, os.path.join(ICI, "..", "extensions"))
from harnais import Environnement, PiloteWeb  # noqa: E402
from commun import appeler, page_prete  # noqa: E402
from majauto_e2e import CHEMIN_FLUX, CHEMIN_PAQUET, TELECHARGER, publication_d_essai  # noqa: E402

PAQUET = os.environ["TARVANE_PAQUET"]
# The test build of the same program, whose feed comes from the environment.
ESSAI_MAJ = os.environ["TARVANE_ESSAI_MAJ"]
IDENTIFIANT = "fr.quobrane.ferrowvolets"
with open(os.path.join(RACINE, "VERSION")) as f:
    VERSION = f.read().strip()

FICHIERS = [
    "usr/bin/tarvane",
    f"usr/share/applications/{IDENTIFIANT}.desktop",
    "usr/share/doc/tarvane/changelog.gz",
    "usr/share/doc/tarvane/copyright",
    f"usr/share/icons/hicolor/128x128/apps/{IDENTIFIANT}.png",
    f"usr/share/icons/hicolor/256x256/apps/{IDENTIFIANT}.png",
    f"usr/share/icons/hicolor/32x32/apps/{IDENTIFIANT}.png",
    "usr/share/man/man1/tarvane.1.gz",
    f"usr/share/metainfo/{IDENTIFIANT}.metainfo.xml",
]


def lancer(*commande, **options):
    return subprocess.run(list(commande), capture_output=True, text=True, **options)


def empreintes(dossier):
    resultat = {}
    for base, _, fichiers in os.walk(dossier):
        for nom in fichiers:
            chemin = os.path.join(base, nom)
            with open(chemin, "rb") as f:
                resultat[os.path.relpath(chemin, dossier)] = hashlib.sha256(f.read()).hexdigest()
    return resultat


class Paquet(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporaire = tempfile.mkdtemp(prefix="tarvane-paquet-")
        cls.arbre = os.path.join(cls.temporaire, "arbre")
        subprocess.run(["dpkg-deb", "-x", PAQUET, cls.arbre], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temporaire, ignore_errors=True)

    def chemin(self, relatif):
        return os.path.join(self.arbre, relatif)

    def test_le_paquet_tient_exactement_ses_fichiers(self):
        lignes = lancer("dpkg-deb", "-c", PAQUET, check=True).stdout.splitlines()
        entrees = [(l.split()[0], l.split()[1], l.split()[-1].removeprefix("./")) for l in lignes]
        self.assertEqual(sorted(c for m, _, c in entrees if not m.startswith("d")), FICHIERS)
        dossiers = {""}  # the root, then every folder above a file
        for fichier in FICHIERS:
            dossier = os.path.dirname(fichier)
            while dossier:
                dossiers.add(dossier)
                dossier = os.path.dirname(dossier)
        self.assertEqual(sorted(c.rstrip("/") for m, _, c in entrees if m.startswith("d")), sorted(dossiers))
        for mode, proprietaire, chemin in entrees:
            with self.subTest(chemin=chemin):
                self.assertEqual(proprietaire, "root/root")
                attendu = "drwxr-xr-x" if mode.startswith("d") else (
                    "-rwxr-xr-x" if chemin == "usr/bin/tarvane" else "-rw-r--r--")
                self.assertEqual(mode, attendu)
        # No maintainer script: nothing in the control part but the control file and the sums.
        controle = lancer("sh", "-c", f"dpkg-deb --ctrl-tarfile '{PAQUET}' | tar -t", check=True).stdout.split()
        self.assertEqual(sorted(controle), ["./", "./control", "./md5sums"])

    def test_champs_de_controle_et_dependances_calculees(self):
        champs = {c: lancer("dpkg-deb", "-f", PAQUET, c, check=True).stdout.strip()
                  for c in ("Package", "Version", "Architecture", "Depends")}
        architecture = lancer("dpkg", "--print-architecture", check=True).stdout.strip()
        self.assertEqual(champs["Package"], "tarvane")
        self.assertEqual(champs["Version"], VERSION)
        self.assertEqual(champs["Architecture"], architecture)
        self.assertEqual(os.path.basename(PAQUET), f"tarvane_{VERSION}_{architecture}.deb")
        # The dependencies are what dpkg-shlibdeps finds in the packaged binary itself.
        travail = os.path.join(self.temporaire, "shlibdeps")
        os.makedirs(os.path.join(travail, "debian", "tarvane", "DEBIAN"))
        os.makedirs(os.path.join(travail, "debian", "tarvane", "usr", "bin"))
        with open(os.path.join(travail, "debian", "control"), "w") as f:
            f.write("Source: tarvane\n\nPackage: tarvane\nArchitecture: any\n")
        shutil.copy2(self.chemin("usr/bin/tarvane"), os.path.join(travail, "debian/tarvane/usr/bin/tarvane"))
        calcule = lancer("dpkg-shlibdeps", "-O", "debian/tarvane/usr/bin/tarvane", cwd=travail, check=True).stdout
        self.assertEqual("shlibs:Depends=" + champs["Depends"], calcule.strip())
        self.assertIn("libwebkit2gtk-4.1-0", champs["Depends"])

    def test_les_verificateurs_de_debian_l_acceptent(self):
        entree = self.chemin(f"usr/share/applications/{IDENTIFIANT}.desktop")
        r = lancer("desktop-file-validate", entree)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        r = lancer("appstreamcli", "validate", "--no-net", self.chemin(f"usr/share/metainfo/{IDENTIFIANT}.metainfo.xml"))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        # No error and no warning (informational notes are not shown).
        r = lancer("lintian", "--fail-on", "error,warning", PAQUET)
        signales = [l for l in r.stdout.splitlines() if l[:2] in ("E:", "W:")]
        self.assertEqual((r.returncode, signales), (0, []), r.stdout + r.stderr)

    def test_entree_icones_et_metainfo_s_accordent(self):
        entree = configparser.ConfigParser(interpolation=None)
        entree.optionxform = str
        entree.read(self.chemin(f"usr/share/applications/{IDENTIFIANT}.desktop"))
        e = entree["Desktop Entry"]
        self.assertEqual((e["Name"], e["Exec"], e["Icon"], e["StartupWMClass"], e["Type"]),
                         ("Tarvane", "tarvane", IDENTIFIANT, IDENTIFIANT, "Application"))
        self.assertIn("Utility", e["Categories"].split(";"))
        for taille in (32, 128, 256):
            with self.subTest(taille=taille):
                with open(self.chemin(f"usr/share/icons/hicolor/{taille}x{taille}/apps/{e['Icon']}.png"), "rb") as f:
                    entete = f.read(24)
                self.assertEqual(entete[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual((int.from_bytes(entete[16:20], "big"), int.from_bytes(entete[20:24], "big")),
                                 (taille, taille))
        composant = ET.parse(self.chemin(f"usr/share/metainfo/{IDENTIFIANT}.metainfo.xml")).getroot()
        self.assertEqual(composant.findtext("id"), IDENTIFIANT)
        self.assertEqual(composant.findtext("launchable"), f"{IDENTIFIANT}.desktop")
        self.assertEqual(composant.findtext("name"), e["Name"])
        self.assertEqual((composant.findtext("project_license"), composant.findtext("metadata_license")),
                         ("MIT", "CC0-1.0"))
        self.assertEqual(composant.findtext("developer_name"), "Cobalt Wren")
        self.assertIsNotNone(composant.find("content_rating[@type='oars-1.1']"))
        (publication,) = composant.findall("releases/release")
        self.assertEqual(publication.get("version"), VERSION)
        self.assertRegex(publication.get("date"), r"^\d{4}-\d{2}-\d{2}$")
        with open(self.chemin("usr/share/doc/tarvane/copyright")) as f:
            self.assertIn("Copyright: 2026 Cobalt Wren\nLicense: MIT", f.read())

    def test_cle_publique_compilee_aucune_cle_privee(self):
        with open(os.path.join(RACINE, "desktop/shell/cles/tarvane-maj.pub"), "rb") as f:
            publique = base64.b64encode(f.read())
        with open(self.chemin("usr/bin/tarvane"), "rb") as f:
            self.assertIn(publique, f.read())
        # A minisign secret key file: its comment, or its key line (encrypted or not), written
        # here in two parts so that this file does not hold them.
        marques = [b"minisign encrypted " + b"secret key", b"RWRTY0" + b"Iy", b"RWQAAE" + b"Iy"]
        suivis = lancer("git", "-C", RACINE, "ls-files", "-z", check=True).stdout.split("\0")
        fichiers = [os.path.join(RACINE, f) for f in suivis if f and os.path.isfile(os.path.join(RACINE, f))]
        fichiers += [os.path.join(b, n) for b, _, ns in os.walk(self.arbre) for n in ns]
        for chemin in fichiers:
            with open(chemin, "rb") as f:
                contenu = f.read()
            if chemin.endswith(".gz"):
                contenu = gzip.decompress(contenu)
            for marque in marques:
                self.assertFalse(marque in contenu, f"{chemin} holds {marque!r}")

    def test_le_programme_du_paquet_s_ouvre_et_passe_la_main(self):
        programme = self.chemin("usr/bin/tarvane")
        with Environnement() as env:
            premier = env.lancer(programme)
            env.element_enregistre()
            fenetre = env.fenetre_x()
            self.assertIn(f'"{IDENTIFIANT}", "{IDENTIFIANT}"', env.x("xprop", "-id", fenetre, "WM_CLASS"))
            self.assertEqual(env.lancer(programme).fin(20), (0, "", ""))
            self.assertIsNone(premier.poll())
            with self.assertRaises(AssertionError):
                env.lignes_veilleur.ligne(1.5)  # no second tray item
            env.fermer_fenetre(fenetre)
            code, _, erreurs = premier.fin(20)
            self.assertEqual(code, 0, erreurs)

    def test_la_mise_a_jour_d_un_programme_du_paquet_n_est_pas_prise_en_charge(self):
        # The release program's feed is the project's own https address, which a test cannot
        # serve: the test build of the same sources, whose feed comes from the environment,
        # is put where the package puts the program, in the unpacked tree.
        arbre = os.path.join(self.temporaire, "arbre-maj")
        subprocess.run(["dpkg-deb", "-x", PAQUET, arbre], check=True)
        installe = os.path.join(arbre, "usr", "bin", "tarvane-essai")
        shutil.copy2(ESSAI_MAJ, installe)
        avant = empreintes(arbre)
        with Environnement() as env:
            serveur = publication_d_essai(env)
            try:
                fichier = os.path.join(env.dossier, "paquet")
                with open(fichier, "wb") as f:
                    f.write(b"un programme plus recent\n")
                subprocess.run(["minisign", "-S", "-s", f"{env.dossier}/publication.key", "-m", fichier,
                                "-t", "tarvane 0.7.6 linux-x86_64", "-x", fichier + ".minisig"], check=True,
                               capture_output=True)
                with open(fichier + ".minisig", "rb") as f:
                    signature = base64.b64encode(f.read()).decode()
                with open(fichier, "rb") as f:
                    contenu = f.read()
                flux = {"version": "0.7.6", "notes": "", "pub_date": "2026-12-30T09:00:00Z",
                        "platforms": {"linux-x86_64": {"url": serveur.adresse(CHEMIN_PAQUET), "signature": signature}}}
                serveur.reponses[CHEMIN_FLUX] = (200, json.dumps(flux).encode(), None)
                serveur.reponses[CHEMIN_PAQUET] = (200, contenu, None)
                pilote = PiloteWeb(env, installe)
                try:
                    page_prete(pilote)
                    r = appeler(pilote, "plugin:updater|check")
                    self.assertTrue(r["ok"], r)
                    resultat = pilote.executer_async(TELECHARGER, json.loads(r["texte"])["rid"])
                    self.assertFalse(resultat["ok"], resultat)
                    self.assertIn("installed from a system package is not supported", resultat["texte"])
                    self.assertEqual(resultat["evenements"], [])  # nothing was even downloaded
                finally:
                    pilote.fermer()
            finally:
                serveur.arreter()
        self.assertEqual(empreintes(arbre), avant)


if __name__ == "__main__":
    unittest.main(verbosity=2)
