#!/usr/bin/python3
"""The real program (automation build) under Xvfb: tray over D-Bus, events into the real
web view read back through WebKitWebDriver, the window as X sees it, the served files and
the content security policy, and the bridge's refusals."""
import base64
import glob
import hashlib
import http.server
import os
import re
import stat
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harnais import EssaiPage, attendre, ecouter_dans_la_page, recus  # noqa: E402

PROGRAMME = os.environ["TARVANE_ESSAI"]
DIST = os.environ["TARVANE_WEB_DIST"]
POLITIQUE = ("default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
             "font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost https: wss: "
             "http://localhost:* ws://localhost:* http://127.0.0.1:* ws://127.0.0.1:*")
MENU = [("label", "Ouvrir Tarvane"), ("type", "separator"), ("label", "▲ Tout monter"),
        ("label", "▼ Tout descendre"), ("type", "separator"), ("label", "Quitter")]

LIRE = """const fin = arguments[arguments.length - 1];
fetch(arguments[0]).then(async r => {
  const octets = await r.arrayBuffer();
  fin({statut: r.status, type: r.headers.get('content-type'), politique: r.headers.get('content-security-policy'),
       corps: new TextDecoder().decode(octets), octets: octets.byteLength});
}).catch(e => fin({erreur: String(e)}));"""

# Sends a bridge call; arguments: command, args, key (null: through the global, which adds
# the top frame's key; else a raw request with that key).
APPEL = """const fin = arguments[arguments.length - 1];
const [cmd, args, cle] = arguments;
(cle === null ? window.__TARVANE_BUREAU__.invoquer(cmd, args)
 : fetch('ipc://localhost/' + encodeURIComponent(cmd), {method: 'POST', headers: {'Content-Type': 'text/plain'},
         body: JSON.stringify({cmd, cle, args})}))
  .then(async r => fin({statut: r.status, corps: await r.text()}))
  .catch(e => fin({erreur: String(e)}));"""


# Scripts only the Android host loads: the program's table leaves them out.
ANDROID = os.path.join("assets", "android") + os.sep


def politique_attendue():
    """The configured policy with one 'sha256-…' per script of the program's table (the web
    build less the Android host's scripts), computed here."""
    empreintes = []
    scripts = [c for c in glob.glob(os.path.join(DIST, "**", "*.js"), recursive=True)
               if not os.path.relpath(c, DIST).startswith(ANDROID)]
    for chemin in sorted(scripts, key=lambda c: "/" + os.path.relpath(c, DIST)):
        with open(chemin, "rb") as f:
            empreintes.append("'sha256-" + base64.b64encode(hashlib.sha256(f.read()).digest()).decode() + "'")
    return POLITIQUE + "; script-src 'self' " + " ".join(empreintes)


class Barre(EssaiPage):
    programme = PROGRAMME

    @classmethod
    def avant_lancement(cls):
        # The icon folder a crashed run left in the temporary folder, of a process that ended.
        fini = subprocess.Popen(["true"])
        fini.wait()
        cls.reste = os.path.join(cls.env.env["TMPDIR"], f"tarvane-barre-{fini.pid}-Ab12Cd")
        os.mkdir(cls.reste, 0o700)
        with open(os.path.join(cls.reste, "ferrow.png"), "wb") as f:
            f.write(b"\x89PNG")

    @classmethod
    def preparer(cls):
        cls.nom, cls.chemin = cls.env.element_enregistre()
        cls.chemin_menu, cls.entrees = cls.env.menu(cls.nom, cls.chemin)
        attendre(lambda: cls.web.executer("return document.readyState === 'complete'"), message="the page")

    def identifiant(self, texte):
        return next(i for i, p in self.entrees if p.get("label") == texte)

    def test_automatisation_nomme_le_programme(self):
        self.assertEqual(self.web.capacites["browserName"], "Tarvane")
        self.assertEqual(self.web.adresse(), "tarvane://localhost/index.html")

    def test_menu_de_la_barre(self):
        self.assertTrue(self.chemin.startswith("/"))
        vus = [("type", "separator") if p.get("type") == "separator" else ("label", p.get("label"))
               for _, p in self.entrees]
        self.assertEqual(vus, MENU)
        for _, p in self.entrees:
            self.assertNotEqual(p.get("enabled"), False)
            self.assertNotIn("shortcut", p)
        titre = self.env.propriete(self.nom, self.chemin, "org.kde.StatusNotifierItem", "Title")
        self.assertEqual(titre, "Tarvane")
        self.assertEqual(self.env.propriete(self.nom, self.chemin, "org.kde.StatusNotifierItem", "Id"), "ferrow")
        # The tray shows the compiled-in 32 x 32 icon, written for the indicator to a user-only folder.
        nom_icone = self.env.propriete(self.nom, self.chemin, "org.kde.StatusNotifierItem", "IconName")
        dossier = self.env.propriete(self.nom, self.chemin, "org.kde.StatusNotifierItem", "IconThemePath")
        self.assertEqual(nom_icone, "ferrow")
        self.assertEqual(stat.S_IMODE(os.stat(dossier).st_mode), 0o700)
        self.assertEqual(os.path.dirname(dossier), self.env.env["TMPDIR"])
        self.assertFalse(os.path.exists(self.reste), "the folder a crashed run left is removed at start")
        with open(os.path.join(dossier, "ferrow.png"), "rb") as f:
            entete = f.read(24)
        self.assertEqual(entete[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual((int.from_bytes(entete[16:20], "big"), int.from_bytes(entete[20:24], "big")), (32, 32))

    def recus(self):
        return recus(self.web)

    def test_monter_et_descendre_arrivent_dans_la_page(self):
        ecouter_dans_la_page(self.web, DIST, "commande-rapide")
        fenetre = self.env.fenetre_x()
        avant = self.env.x("xwininfo", "-id", fenetre)
        self.env.cliquer(self.nom, self.chemin_menu, self.identifiant("▲ Tout monter"))
        attendre(lambda: self.recus() == [["commande-rapide", "monter"]], message="monter in the page")
        descendre = self.identifiant("▼ Tout descendre")
        self.env.cliquer(self.nom, self.chemin_menu, descendre)
        self.env.cliquer(self.nom, self.chemin_menu, descendre)
        attendu = [["commande-rapide", "monter"], ["commande-rapide", "descendre"], ["commande-rapide", "descendre"]]
        attendre(lambda: self.recus() == attendu, message="two descendre in the page")
        time.sleep(0.3)
        self.assertEqual(self.recus(), attendu)  # nothing more arrives, nothing is merged
        apres = self.env.x("xwininfo", "-id", fenetre)
        geometrie = re.compile(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)")
        self.assertEqual(geometrie.findall(avant), geometrie.findall(apres))  # the window stays put

    def test_ouvrir_remontre_la_fenetre(self):
        fenetre = self.env.fenetre_x()

        def etat():
            return re.search(r"Map State:\s+(\w+)", self.env.x("xwininfo", "-id", fenetre)).group(1)

        self.env.x("xdotool", "windowunmap", "--sync", fenetre)
        try:
            self.assertEqual(etat(), "IsUnMapped")
            self.env.cliquer(self.nom, self.chemin_menu, self.identifiant("Ouvrir Tarvane"))
            attendre(lambda: etat() == "IsViewable", 10, message="the window shown again")
        finally:
            if etat() != "IsViewable":
                self.env.x("xdotool", "windowmap", "--sync", fenetre)
        self.assertTrue(self.web.executer("return document.readyState === 'complete'"))

    def test_fenetre_vue_par_x(self):
        fenetre = self.env.fenetre_x()
        self.assertEqual(self.env.x("xdotool", "getwindowname", fenetre).strip(), "Tarvane")
        infos = self.env.x("xwininfo", "-id", fenetre)
        self.assertIn("Width: 1100", infos)
        self.assertIn("Height: 760", infos)
        self.assertIn("program specified minimum size: 380 by 560", self.env.x("xprop", "-id", fenetre,
                                                                                 "WM_NORMAL_HINTS"))
        # The window system places it: no position asked (not centred).
        self.assertNotIn("program specified location", self.env.x("xprop", "-id", fenetre, "WM_NORMAL_HINTS"))

    def test_pages_servies_avec_la_politique(self):
        with open(os.path.join(DIST, "index.html"), encoding="utf-8") as f:
            coquille = f.read()
        attendue = politique_attendue()
        # An Android host's script is no file of the table: answered like any unknown path.
        android = ["/" + os.path.relpath(c, DIST) for c in glob.glob(os.path.join(DIST, ANDROID, "*.js"))][:1]
        for chemin in ["/", "/index.html", "/reglages", "/reglages/", "/%2e%2e/etc/passwd"] + android:
            with self.subTest(chemin=chemin):
                r = self.web.executer_async(LIRE, chemin)
                self.assertEqual(r["statut"], 200, r)
                self.assertEqual(r["type"], "text/html")
                self.assertEqual(r["politique"], attendue)
                self.assertEqual(r["corps"], coquille)
        version = self.web.executer_async(LIRE, "/version.json")
        self.assertEqual(version["type"], "application/json")
        self.assertEqual(version["octets"], 20)
        self.assertEqual(version["corps"], '{"version": "0.7.5"}')
        self.assertIsNone(version["politique"])
        self.assertEqual(self.web.executer_async(LIRE, "/%zz")["statut"], 400)

    def test_une_police_chargee_n_est_pas_redemandee(self):
        # The first screen's fonts come with the page (index.html preloads them). A new face of
        # one of those files is loaded at once, from the web process's memory, without asking the
        # program for the file again, as the stylesheet's faces take the preloaded files.
        r = self.web.executer_async("""const fin = arguments[arguments.length - 1];
            document.fonts.ready.then(() => {
              const lien = document.querySelector('link[rel="preload"][as="font"]');
              const face = new FontFace('Essai', `url(${lien.href})`);
              face.load();
              fin({police: lien.getAttribute('href'), etat: face.status});
            });""")
        self.assertRegex(r["police"], r"^/assets/.+\.woff2$")
        self.assertEqual(r["etat"], "loaded")

    def test_script_en_ligne_et_code_construit_bloques(self):
        r = self.web.executer_async("""const fin = arguments[arguments.length - 1];
            const violations = [];
            document.addEventListener('securitypolicyviolation', e => violations.push(e.effectiveDirective));
            const s = document.createElement('script');
            s.textContent = 'window.__essaiEnLigne = 1';
            document.body.appendChild(s);
            let construit = 'ran';
            try { new Function('return 1')(); } catch (e) { construit = e.name; }
            setTimeout(() => fin({enLigne: window.__essaiEnLigne === 1, construit, violations}), 300);""")
        self.assertFalse(r["enLigne"])
        self.assertEqual(r["construit"], "EvalError")
        self.assertIn("script-src-elem", r["violations"])

    def test_pas_de_presse_papiers_pour_les_scripts(self):
        r = self.web.executer("return [document.execCommand('copy'), document.execCommand('paste')];")
        self.assertEqual(r, [False, False])

    def test_global_du_bureau_seulement_en_haut(self):
        r = self.web.executer_async("""const fin = arguments[arguments.length - 1];
            const b = window.__TARVANE_BUREAU__;
            const f = document.createElement('iframe');
            f.src = '/version.json';
            f.onload = () => fin({gele: Object.isFrozen(b), fenetre: b.fenetre,
                                  proprietes: Object.getOwnPropertyNames(b).sort(),
                                  cadre: f.contentWindow.__TARVANE_BUREAU__ === undefined});
            document.body.appendChild(f);""")
        # The key is no property of the global: only its `invoquer` knows it.
        self.assertEqual(r, {"gele": True, "fenetre": "main", "cadre": True,
                             "proprietes": ["enregistrer", "fenetre", "invoquer", "recevoir", "retirer"]})

    def test_le_pont_refuse_ce_qui_n_est_pas_accorde(self):
        # The checker's wording is its own; a refusal is a 400 that names the command.
        cas = [
            ("plugin:window|close", {}, None),
            ("plugin:window|set_size", {"width": 10, "height": 10}, None),
            ("plugin:event|listen", {"evenement": "commande-rapide", "canal": "__CANAL__:9"}, "cle-fausse"),
            ("plugin:event|listen", {"evenement": "commande-rapide", "canal": "__CANAL__:9"}, ""),
        ]
        for commande, args, cle in cas:
            with self.subTest(commande=commande, cle=cle):
                r = self.web.executer_async(APPEL, commande, args, cle)
                self.assertEqual(r["statut"], 400, r)
                self.assertIn(commande + " not allowed", r["corps"])
        vide = self.web.executer_async("""const fin = arguments[arguments.length - 1];
            fetch('ipc://localhost/', {method: 'POST', body: ''}).then(async r => fin([r.status, await r.text()]));""")
        self.assertEqual(vide, [400, "empty bridge message"])
        ecoute = self.web.executer_async(APPEL, "plugin:event|listen",
                                         {"evenement": "essai", "canal": "__CANAL__:77"}, None)
        self.assertEqual(ecoute["statut"], 200)
        self.assertTrue(ecoute["corps"].isdigit())

    def test_navigation_et_fenetres_nouvelles_refusees(self):
        r = self.web.executer_async("""const fin = arguments[arguments.length - 1];
            const ouverte = window.open('https://example.invalid/');
            location.href = 'https://example.invalid/';
            setTimeout(() => fin({ouverte: ouverte === null}), 500);""")
        self.assertTrue(r["ouverte"])
        time.sleep(0.3)
        self.assertEqual(self.web.adresse(), "tarvane://localhost/index.html")

    def test_le_menu_contextuel_ne_telecharge_pas(self):
        # A link to a file a local server hands out; right-click it and pick the third entry,
        # which in the engine's own menu for a link is "Download Linked File".
        demandes = []

        class Fichier(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                demandes.append(self.path)
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", "7")
                self.end_headers()
                self.wfile.write(b"contenu")

            def log_message(self, *_):
                pass

        serveur = http.server.HTTPServer(("127.0.0.1", 0), Fichier)
        fil = threading.Thread(target=serveur.serve_forever, daemon=True)
        fil.start()
        maison = self.env.env["HOME"]
        avant = sorted(os.walk(maison))
        try:
            rect = self.web.executer("""const a = document.createElement('a');
                a.id = 'essai-lien';
                a.href = arguments[0];
                a.textContent = 'paquet';
                // The keys may reach the link itself when no menu opens: it is not followed.
                a.addEventListener('click', (e) => e.preventDefault());
                a.style = 'position:fixed;left:40px;top:40px;padding:20px;background:#fff;z-index:99';
                document.body.appendChild(a);
                const r = a.getBoundingClientRect();
                return [r.x + r.width / 2, r.y + r.height / 2];""",
                                     f"http://127.0.0.1:{serveur.server_port}/paquet.bin")
            fenetre = self.env.fenetre_x()
            self.env.x("xdotool", "mousemove", "--window", fenetre, str(int(rect[0])), str(int(rect[1])))
            self.env.x("xdotool", "click", "3")
            time.sleep(0.5)
            self.env.x("xdotool", "key", "Down", "Down", "Down", "Return")
            time.sleep(2)
        finally:
            self.web.executer("document.getElementById('essai-lien').remove()")
            serveur.shutdown()
            serveur.server_close()
        self.assertEqual(demandes, [])
        self.assertEqual(sorted(os.walk(maison)), avant)
        self.assertEqual(self.web.adresse(), "tarvane://localhost/index.html")

    def test_donnees_sous_le_dossier_xdg(self):
        dossier = os.path.join(self.env.env["XDG_DATA_HOME"], "fr.quobrane.ferrowvolets")
        self.assertTrue(os.path.isdir(dossier))
        self.assertEqual(stat.S_IMODE(os.stat(dossier).st_mode), 0o700)


if __name__ == "__main__":
    unittest.main(verbosity=2)
