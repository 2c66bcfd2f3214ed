"""Helpers of the plugin end-to-end checks, on top of the desktop harness."""
import os
import sys

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "bout_en_bout"))

from harnais import Environnement, PiloteWeb, attendre  # noqa: E402,F401

# Calls one bridge command from the page's top frame, exactly as the page's bridge does.
APPEL = """
const [commande, args, fini] = arguments;
window.__TARVANE_BUREAU__.invoquer(commande, args)
  .then(async r => fini({ok: r.ok, texte: await r.text()}))
  .catch(e => fini({ok: false, texte: 'fetch: ' + e}));
"""

PAGE_VERSIONS = "https://code.tarvane.fr/tarvane/tarvane/src/branch/versions"


def page_prete(pilote):
    attendre(lambda: pilote.executer("return document.readyState") == "complete"
             and pilote.executer("return !!window.__TARVANE_BUREAU__"), 30, message="the page")


def appeler(pilote, commande, args=None):
    """{'ok': bool, 'texte': answer or error text} of one bridge call."""
    return pilote.executer_async(APPEL, commande, args or {})


def installer_enregistreur(env):
    """Makes a recording program the default handler of http and https addresses in the
    test's own XDG folders; answers the file where it writes each address it is given (and
    beside it, in environnement_ouverture, the environment of the last one it was started with)."""
    journal = os.path.join(env.dossier, "ouvertures.txt")
    script = os.path.join(env.dossier, "enregistreur.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nenv -0 > '{journal}.env'\nprintf '%s\\n' \"$@\" >> '{journal}'\n")
    os.chmod(script, 0o755)
    applications = os.path.join(env.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "enregistreur-essai.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Enregistreur\nNoDisplay=true\n"
                f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    os.makedirs(env.env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(env.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=enregistreur-essai.desktop\n"
                "x-scheme-handler/http=enregistreur-essai.desktop\n")
    return journal


def environnement_ouverture(journal):
    """The environment the recording program was last started with."""
    with open(journal + ".env") as f:
        return dict(v.split("=", 1) for v in f.read().split("\0") if "=" in v)


def ouvertures(journal):
    if not os.path.exists(journal):
        return []
    with open(journal) as f:
        return [ligne.rstrip("\n") for ligne in f if ligne.strip()]
