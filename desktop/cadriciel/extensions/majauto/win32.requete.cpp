/*
 * Makes https requests with WinHTTP in its blocking mode. Session::ouvrir prepares the session
 * and, when a PEM file is given, a store of authorities; envoyer then sends one GET without
 * following redirects and returns an exchange whose lire yields the body. The request handles are
 * shared between the exchange and a cancellation callback, under a lock. One end time, fixed when
 * the session is opened, covers all its requests, and the waits are bounded anew from it before
 * each blocking step.
 */
#include <windows.h>
// After windows.h, which they need.
#include <shlwapi.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "majauto/requete.hpp"
#include "noyau/win32.texte.hpp"

namespace cadriciel::majauto {
namespace {

// The default code is the calling thread's last error, read at the call, so no other system call
// may come between the failure and this one. A handle closed during a wait gives the cancelled
// code, which gets the same wording as a cancellation noticed before the call.
Erreur echec(const std::string& quoi, DWORD code = GetLastError()) {
  if (code == ERROR_WINHTTP_OPERATION_CANCELLED) return erreur(quoi + ": cancelled");
  return erreur(quoi + ": " + win32::texteErreur(code));
}

struct FermerInternet {
  void operator()(HINTERNET h) const { WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, FermerInternet>;

struct FermerMagasin {
  void operator()(HCERTSTORE m) const { CertCloseStore(m, 0); }
};
using Magasin = std::unique_ptr<void, FermerMagasin>;

struct LibererCertificat {
  void operator()(PCCERT_CONTEXT c) const { CertFreeCertificateContext(c); }
};
using Certificat = std::unique_ptr<const CERT_CONTEXT, LibererCertificat>;

struct LibererChaine {
  void operator()(PCCERT_CHAIN_CONTEXT c) const { CertFreeCertificateChain(c); }
};
using Chaine = std::unique_ptr<const CERT_CHAIN_CONTEXT, LibererChaine>;

// The authorities of a PEM file, alone in a store of their own.
Resultat<Magasin> lire_autorites(const std::string& fichier) {
  std::ifstream flot(std::filesystem::path(win32::large(fichier)), std::ios::binary);
  if (!flot) return erreur("cannot read the certificate authorities: " + fichier);
  std::stringstream texte;
  texte << flot.rdbuf();
  const std::string pem = texte.str();
  // An in-memory store, which leaves the system's own stores untouched.
  Magasin magasin(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!magasin) return echec("cannot read the certificate authorities");
  constexpr std::string_view debut = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view fin = "-----END CERTIFICATE-----";
  int nombre = 0;
  // Text between the blocks is skipped. A BEGIN line with no END after it stops the search, and
  // the certificates already added are kept.
  for (auto position = pem.find(debut); position != std::string::npos;
       position = pem.find(debut, position + 1)) {
    const auto bout = pem.find(fin, position);
    if (bout == std::string::npos) break;
    const std::string bloc = pem.substr(position, bout + fin.size() - position);
    DWORD taille = 0;
    // The first call only measures the decoded size; the second one fills the buffer.
    if (!CryptStringToBinaryA(bloc.c_str(), static_cast<DWORD>(bloc.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &taille, nullptr, nullptr))
      return echec("cannot read the certificate authorities");
    std::vector<BYTE> der(taille);
    if (!CryptStringToBinaryA(bloc.c_str(), static_cast<DWORD>(bloc.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &taille, nullptr, nullptr) ||
        !CertAddEncodedCertificateToStore(magasin.get(), X509_ASN_ENCODING, der.data(), taille,
                                          CERT_STORE_ADD_ALWAYS, nullptr))
      return echec("cannot read the certificate authorities");
    ++nombre;
  }
  // With an empty store every server would be refused later, so the file is refused here with a
  // clearer message.
  if (nombre == 0) return erreur("no certificate authority in " + fichier);
  return magasin;
}

// The server's certificate, checked against `autorites` alone and for `hote`: its chain must
// end at one of them (which the system does not know: that is the one error allowed), and
// the name, dates and uses are checked as for any server.
Resultat<void> verifier_serveur(HINTERNET requete, HCERTSTORE autorites, const std::wstring& hote) {
  PCCERT_CONTEXT brut = nullptr;
  DWORD taille = sizeof brut;
  if (!WinHttpQueryOption(requete, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &brut, &taille))
    return echec("no server certificate");
  // The query hands over a certificate context that the caller must free; this owner does so on
  // every return below.
  const Certificat certificat(brut);

  // What the server sent and the authorities, together, to build the chain from.
  const Magasin ensemble(
      CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
  if (!ensemble || !CertAddStoreToCollection(ensemble.get(), certificat->hCertStore, 0, 0) ||
      !CertAddStoreToCollection(ensemble.get(), autorites, 0, 0))
    return echec("cannot check the server certificate");
  CERT_CHAIN_PARA parametres{};
  parametres.cbSize = sizeof parametres;
  PCCERT_CHAIN_CONTEXT chaine_brute = nullptr;
  // The null time means now, and the zero flags ask for no revocation check.
  if (!CertGetCertificateChain(nullptr, certificat.get(), nullptr, ensemble.get(), &parametres, 0,
                               nullptr, &chaine_brute))
    return echec("cannot check the server certificate");
  const Chaine chaine(chaine_brute);

  const auto* simple = chaine->cChain > 0 ? chaine->rgpChain[0] : nullptr;
  if (simple == nullptr || simple->cElement == 0)
    return erreur("the server certificate is not trusted");
  // The last element is where the chain ends. It must be found in `autorites` as the identical
  // certificate; a matching name is not enough.
  const auto* racine = simple->rgpElement[simple->cElement - 1]->pCertContext;
  const Certificat connue(CertFindCertificateInStore(autorites, X509_ASN_ENCODING, 0,
                                                     CERT_FIND_EXISTING, racine, nullptr));
  // Masks out the errors that a private authority brings with it: a root the system does not know
  // and a revocation status that cannot be learned. Any other bit refuses the server; an expired
  // certificate, for instance, sets CERT_TRUST_IS_NOT_TIME_VALID, which survives the mask.
  const DWORD admises = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                        CERT_TRUST_IS_OFFLINE_REVOCATION;
  if (!connue || (chaine->TrustStatus.dwErrorStatus & ~admises) != 0)
    return erreur("the server certificate is not trusted");

  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;  // the root was checked above
  ssl.pwszServerName = const_cast<wchar_t*>(hote.c_str());
  CERT_CHAIN_POLICY_PARA politique{};
  politique.cbSize = sizeof politique;
  politique.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS statut{};
  statut.cbSize = sizeof statut;
  // A true result only says that the check could be carried out; the verdict is in statut.dwError.
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chaine.get(), &politique, &statut))
    return echec("cannot check the server certificate");
  if (statut.dwError != 0) return echec("the server certificate is not trusted", statut.dwError);
  return {};
}

// Bounds the next waits on `requete` by the time left until `fin` (and a minute per step):
// closing a handle does not end every wait on every system (not under wine), the time limit
// must.
Resultat<void> borner(HINTERNET requete, Session::Instant fin) {
  // Whole milliseconds, with fractions dropped: 1500 ms left gives waits of 1501 ms, 90 seconds
  // left gives the cap of 60000, and 0.4 ms left counts as nothing and fails.
  const auto reste =
      std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
  // This return also keeps zero out of WinHttpSetTimeouts, where it would mean waiting forever.
  if (reste.count() <= 0) return erreur("cancelled");
  // Rounded up, so that the wait ends at the limit, not just before it.
  const int ms = static_cast<int>(std::min<std::int64_t>(reste.count() + 1, 60000));
  if (!WinHttpSetTimeouts(requete, ms, ms, ms, ms)) return echec("cannot set up the request");
  return {};
}

// The handles of one request; cancelling closes them from another thread, which ends
// whatever call is waiting on them.
struct Poignees {
  std::mutex verrou;
  Internet connexion;
  Internet requete;
  // Tells a closed request from a live one, since a raw handle copied earlier cannot show that it
  // was closed. Read and written under `verrou`.
  bool annulee = false;

  void fermer() {
    std::lock_guard garde(verrou);
    annulee = true;
    // The request goes before the connection it was opened on.
    requete.reset();
    connexion.reset();
  }
};

// The body of one answer. It shares ownership of the handles with the cancellation callback and
// holds the watch, so that both last as long as the exchange can be read.
class EchangeWinHttp final : public Echange {
 public:
  EchangeWinHttp(std::shared_ptr<Poignees> poignees, Annulation::Veille veille,
                 Session::Instant fin)
      : poignees_(std::move(poignees)), veille_(std::move(veille)), fin_(fin) {}

  Resultat<std::size_t> lire(std::span<std::uint8_t> tampon) override {
    HINTERNET requete = nullptr;
    {
      std::lock_guard garde(poignees_->verrou);
      if (poignees_->annulee) return erreur("cancelled");
      // Only the copy is taken under the lock. Holding the lock during the read would make fermer
      // wait for the very call it has to interrupt.
      requete = poignees_->requete.get();
    }
    if (auto r = borner(requete, fin_); !r) return r.erreur();
    DWORD lus = 0;
    if (!WinHttpReadData(requete, tampon.data(), static_cast<DWORD>(tampon.size()), &lus))
      return echec("read failed");
    // Zero bytes marks the end of the body.
    return static_cast<std::size_t>(lus);
  }

 private:
  std::shared_ptr<Poignees> poignees_;
  Annulation::Veille veille_;
  Session::Instant fin_;
};

// Asks twice: the first call is expected to fail and report the size in bytes, the second fills
// the text. Any other error, such as a missing header, gives no value. The first size includes the
// final null and the second does not: for "1024" they are 10 and 8 bytes, so the text is cut from
// 5 characters to 4.
std::optional<std::wstring> entete(HINTERNET requete, DWORD quoi) {
  DWORD taille = 0;
  WinHttpQueryHeaders(requete, quoi, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &taille,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  std::wstring valeur(taille / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(requete, quoi, WINHTTP_HEADER_NAME_BY_INDEX, valeur.data(), &taille,
                           WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  valeur.resize(taille / sizeof(wchar_t));
  return valeur;
}

// `lieu` read against `base`, as the browser would.
std::string resoudre(const std::wstring& base, const std::wstring& lieu) {
  // The longest address the shell reads (INTERNET_MAX_URL_LENGTH).
  std::wstring resultat(2084, L'\0');
  // Counted in characters: the room available going in, the length without the final null coming
  // out. With a base path "/a/b", the location "c" becomes "/a/c". A failed combination gives an
  // empty text.
  DWORD taille = static_cast<DWORD>(resultat.size());
  if (UrlCombineW(base.c_str(), lieu.c_str(), resultat.data(), &taille, URL_ESCAPE_UNSAFE) != S_OK)
    return {};
  resultat.resize(taille);
  return win32::etroit(resultat);
}

// Sends the requests of one transfer. `annulation_` is a reference, so the Annulation must outlive
// the session.
class SessionWinHttp final : public Session {
 public:
  SessionWinHttp(Internet session, Magasin autorites, Annulation& annulation, Instant fin)
      : session_(std::move(session)),
        autorites_(std::move(autorites)),
        annulation_(annulation),
        fin_(fin) {}

  Resultat<std::unique_ptr<Echange>> envoyer(const std::string& adresse) override {
    const std::wstring large = win32::large(adresse);
    URL_COMPONENTS parties{};
    parties.dwStructSize = sizeof parties;
    // A length of -1 with a null pointer asks WinHttpCrackUrl to point at the part inside `large`
    // instead of copying it. The parts do not end with a null, so they are always used with their
    // lengths.
    parties.dwHostNameLength = static_cast<DWORD>(-1);
    parties.dwUrlPathLength = static_cast<DWORD>(-1);
    parties.dwExtraInfoLength = static_cast<DWORD>(-1);
    // Tested on every call, so an address taken from a redirect has to be https as well.
    if (!WinHttpCrackUrl(large.c_str(), static_cast<DWORD>(large.size()), 0, &parties) ||
        parties.nScheme != INTERNET_SCHEME_HTTPS)
      return erreur("invalid address");
    const std::wstring hote(parties.lpszHostName, parties.dwHostNameLength);
    std::wstring chemin(parties.lpszUrlPath, parties.dwUrlPathLength);
    // The extra part holds the query and the fragment together: "/a" with "?b=1#c" is joined here,
    // then cut to "/a?b=1".
    chemin.append(parties.lpszExtraInfo, parties.dwExtraInfoLength);
    // The fragment is the reader's, never sent.
    chemin = chemin.substr(0, chemin.find(L'#'));
    if (chemin.empty()) chemin = L"/";

    auto poignees = std::make_shared<Poignees>();
    poignees->connexion.reset(WinHttpConnect(session_.get(), hote.c_str(), parties.nPort, 0));
    if (!poignees->connexion) return echec("cannot connect");
    poignees->requete.reset(WinHttpOpenRequest(poignees->connexion.get(), L"GET", chemin.c_str(),
                                               nullptr, WINHTTP_NO_REFERER,
                                               WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    HINTERNET requete = poignees->requete.get();
    if (!requete) return echec("cannot make the request");
    // Redirects are the rules' to follow, hop by hop; no cookie is kept.
    DWORD sans = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
    // These options must be in place before the request is sent, or WinHTTP would follow a
    // redirect by itself.
    if (!WinHttpSetOption(requete, WINHTTP_OPTION_DISABLE_FEATURE, &sans, sizeof sans))
      return echec("cannot set up the request");
    if (autorites_) {
      // The certificate is checked below, against these authorities only.
      DWORD drapeaux = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      if (!WinHttpSetOption(requete, WINHTTP_OPTION_SECURITY_FLAGS, &drapeaux, sizeof drapeaux))
        return echec("cannot set up the request");
    }
    // The callback has its own share of the handles, so they exist whenever it runs. The flag is
    // tested after the watch is set: if the callback has already run, `requete` is a closed handle
    // and must not be used.
    auto veille = annulation_.surveiller([poignees] { poignees->fermer(); });
    {
      std::lock_guard garde(poignees->verrou);
      if (poignees->annulee) return erreur("cancelled");
    }

    if (auto r = borner(requete, fin_); !r) return r.erreur();
    if (!WinHttpSendRequest(requete, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                            0, 0))
      return echec("the request failed");
    // Nothing of the answer is read before the server is known.
    if (autorites_) {
      if (auto r = verifier_serveur(requete, autorites_.get(), hote); !r) return r.erreur();
    }
    // Sending has used up some of the time, so the waits are shortened again before the answer.
    if (auto r = borner(requete, fin_); !r) return r.erreur();
    if (!WinHttpReceiveResponse(requete, nullptr)) return echec("no answer");

    DWORD statut = 0;
    DWORD taille = sizeof statut;
    // WINHTTP_QUERY_FLAG_NUMBER delivers the status as a DWORD rather than as text.
    if (!WinHttpQueryHeaders(requete, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &statut, &taille,
                             WINHTTP_NO_HEADER_INDEX))
      return echec("no status");
    // The watch moves into the exchange, so cancelling still reaches the handles while the body is
    // read. On the earlier returns it ends with this call.
    auto echange = std::make_unique<EchangeWinHttp>(poignees, std::move(veille), fin_);
    echange->statut = static_cast<int>(statut);
    if (const auto lieu = entete(requete, WINHTTP_QUERY_LOCATION))
      echange->lieu = resoudre(large, *lieu);
    if (const auto longueur = entete(requete, WINHTTP_QUERY_CONTENT_LENGTH)) {
      try {
        // Throws when the text does not start with a number or the number is too large; the
        // handler turns that into an ordinary error.
        echange->longueur = std::stoull(*longueur);
      } catch (const std::exception&) {
        return erreur("an invalid Content-Length");
      }
    }
    return std::unique_ptr<Echange>(std::move(echange));
  }

 private:
  Internet session_;
  Magasin autorites_;
  Annulation& annulation_;
  Instant fin_;
};

}  // namespace

Resultat<std::unique_ptr<Session>> Session::ouvrir(const std::string& autorites,
                                                   Annulation& annulation, Instant fin) {
  // Stays null when no file is given. envoyer tests for that null and then leaves the certificate
  // check to WinHTTP and the system's authorities.
  Magasin magasin;
  if (!autorites.empty()) {
    auto lu = lire_autorites(autorites);
    if (!lu) return lu.erreur();
    magasin = std::move(lu).valeur();
  }
  // The final 0 selects synchronous mode: calls block their thread, which is why the waits need
  // time limits and handles that another thread can close.
  Internet session(WinHttpOpen(L"Tarvane", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return echec("cannot start WinHTTP");
  // TLS 1.2 and later only (1.3 where the system has it).
  DWORD protocoles = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  // A system that does not know TLS 1.3 refuses the whole set of flags, so the option is tried
  // again with 1.2 alone.
  if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocoles,
                        sizeof protocoles)) {
    protocoles = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocoles,
                          sizeof protocoles))
      return echec("cannot set up WinHTTP");
  }
  return std::unique_ptr<Session>(
      std::make_unique<SessionWinHttp>(std::move(session), std::move(magasin), annulation, fin));
}

}  // namespace cadriciel::majauto
