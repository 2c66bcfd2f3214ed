"""What the self-update tests publish: a certificate authority and a certificate it issued for
127.0.0.1, an https server answering fixed replies by path, and packages signed with Debian's
minisign. Shared by the Linux end-to-end checks and the Windows ones under wine."""
import http.server
import os
import ssl
import subprocess
import threading
import time


def executer(*commande):
    subprocess.run(list(commande), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL)


def certificats(dossier, nom="ac"):
    """A certificate authority `<nom>.pem` and, issued by it for 127.0.0.1 and localhost,
    `<nom>-serveur.pem` with its key. Answers the three paths.

    The keys are RSA: wine's certificate chain check refuses an ECDSA signature whose r or s
    is shorter than the curve's 32 bytes (about one signature in 128), so EC keys made the
    WinHTTP test fail now and then."""
    d = dossier
    with open(os.path.join(d, "ext.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    executer("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
             "-keyout", f"{d}/{nom}.key", "-out", f"{d}/{nom}.pem", "-days", "2", "-subj", f"/CN=Essai {nom}",
             "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
    executer("openssl", "req", "-newkey", "rsa:2048", "-nodes",
             "-keyout", f"{d}/{nom}-serveur.key", "-out", f"{d}/{nom}-serveur.csr", "-subj", "/CN=127.0.0.1")
    executer("openssl", "x509", "-req", "-in", f"{d}/{nom}-serveur.csr", "-CA", f"{d}/{nom}.pem", "-CAkey",
             f"{d}/{nom}.key", "-CAcreateserial", "-out", f"{d}/{nom}-serveur.pem", "-days", "2",
             "-extfile", f"{d}/ext.cnf")
    return f"{d}/{nom}.pem", f"{d}/{nom}-serveur.pem", f"{d}/{nom}-serveur.key"


def signer(cle_secrete, fichier, commentaire):
    """The .minisig text of `fichier`, signed with `commentaire` as trusted comment."""
    executer("minisign", "-S", "-s", cle_secrete, "-m", fichier, "-t", commentaire, "-x", fichier + ".minisig")
    with open(fichier + ".minisig", "rb") as f:
        return f.read()


class Serveur:
    """An https server on 127.0.0.1 answering fixed replies by path:
    reponses[path] = (status, body, cut after so many bytes or None[, extra headers]);
    attentes[path] = seconds to wait between the headers and the body."""

    def __init__(self, certificat, cle):
        self.reponses = {}
        self.attentes = {}
        self.demandes = []
        serveur = self

        class Gestion(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 - the library's name
                serveur.demandes.append(self.path)
                statut, corps, couper, *entetes = serveur.reponses.get(self.path, (404, b"absent", None))
                self.send_response(statut)
                for nom, valeur in (entetes[0] if entetes else {}).items():
                    self.send_header(nom, valeur)
                self.send_header("Content-Length", str(len(corps)))
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.flush()
                time.sleep(serveur.attentes.get(self.path, 0))
                self.wfile.write(corps if couper is None else corps[:couper])
                self.close_connection = True

            def log_message(self, *_):
                pass

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Gestion)
        contexte = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        contexte.load_cert_chain(certificat, cle)
        self.http.socket = contexte.wrap_socket(self.http.socket, server_side=True)
        self.fil = threading.Thread(target=self.http.serve_forever, daemon=True)
        self.fil.start()

    def adresse(self, chemin, schema="https", hote="127.0.0.1"):
        return f"{schema}://{hote}:{self.http.server_address[1]}{chemin}"

    def arreter(self):
        self.http.shutdown()
        self.http.server_close()
        self.fil.join()
