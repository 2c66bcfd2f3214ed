// The application on Win32: the message loop, the hidden window that receives posted work
// and the notification-area icon's messages, and the windows.
#include <cstdio>
#include <cstdlib>

#include "app/demarrage.hpp"
#include "win32/win32.prive.hpp"

namespace cadriciel {

Resultat<std::unique_ptr<ApplicationConstruite>> Constructeur::construire(Contexte contexte) && {
  auto application = std::make_unique<win32::ApplicationWin32>(
      std::move(contexte), std::move(greffons_), std::move(installation_),
      std::move(nouveauLancement_));
  if (auto pret = application->preparer(); !pret) return pret.erreur();
  return std::unique_ptr<ApplicationConstruite>(std::move(application));
}

}  // namespace cadriciel

namespace cadriciel::win32 {
namespace {

std::string executableCourant() {
  std::wstring chemin(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, chemin.data(), static_cast<DWORD>(chemin.size()));
    if (n == 0) return {};
    if (n < chemin.size()) {
      chemin.resize(n);
      return etroit(chemin);
    }
    chemin.resize(chemin.size() * 2);
  }
}

/// The test build may put a stand-in in the web view's place, so that the window, the tray
/// and the page's serving can be driven where no web view runs.
bool vueLaisseeDeCote() {
  if constexpr (!ESSAIS) return false;
  const char* valeur = std::getenv("CADRICIEL_ESSAI_SANS_VUE");
  return valeur && std::string_view(valeur) == "1";
}

}  // namespace

ApplicationWin32::ApplicationWin32(Contexte contexte,
                                   std::vector<std::unique_ptr<Greffon>> greffons,
                                   Installation installation, NouveauLancement nouveauLancement)
    : SocleFenetres(std::move(contexte), std::move(greffons), std::move(installation),
                    std::move(nouveauLancement)),
      filPrincipal_(GetCurrentThreadId()) {}

ApplicationWin32::~ApplicationWin32() {
  demontage_ = true;  // the windows destroyed now end nothing
  barre_.reset();
  fenetres_.clear();
  if (cache_) DestroyWindow(cache_);
}

Resultat<void> ApplicationWin32::preparer() {
  if (auto r = verifier(); !r) return r;
  noterExecutable(executableCourant());

  const auto& identifiant = contexte_.identite.identifiant;
  auto instance = InstanceWin32::enregistrer(identifiant, std::chrono::seconds(10));
  if (!instance) return instance.erreur();
  instance_ = std::move(instance).valeur();
  if (instance_->seconde()) return {};  // the first program shows itself; executer() ends

  // The web view's data under the user's local data folder, locked for this process: a
  // program that is ending (a relaunch) has a few seconds to let it go.
  auto donnees = dossierDonnees(identifiant);
  if (!donnees) return donnees.erreur();
  donnees_ = std::move(donnees).valeur();
  if (auto r = instance_->verrouiller(donnees_, std::chrono::seconds(10)); !r) return r;

  auto vues = fabriqueVues(contexte_);
  if (vues) {
    vues_ = std::move(vues).valeur();
  } else if (vueLaisseeDeCote()) {
    vues_ = fabriqueVuesEssai();
  } else {
    return vues.erreur();
  }

  WNDCLASSEXW classe{};
  classe.cbSize = sizeof classe;
  classe.lpfnWndProc = procedureCachee;
  classe.hInstance = GetModuleHandleW(nullptr);
  classe.lpszClassName = CLASSE_CACHEE;
  if (!RegisterClassExW(&classe) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return erreurSysteme("cannot register the application's window class");
  }
  if (auto r = FenetreWin32::enregistrerClasse(); !r) return r;
  // A hidden top-level window, not a message-only one: those miss the shell's broadcasts.
  // Its title is the identifier: a program started later finds it by it.
  cache_ = CreateWindowExW(0, CLASSE_CACHEE, large(identifiant).c_str(), WS_OVERLAPPED, 0, 0, 0, 0,
                           nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!cache_) return erreurSysteme("cannot create the application's hidden window");
  messageBarreCreee_ = RegisterWindowMessageW(L"TaskbarCreated");

  return enregistrerGreffons();
}

int ApplicationWin32::executer(std::function<void(EvenementExecution)> rappel) {
  if (instance_->seconde()) return 0;
  return executerBoucle(std::move(rappel), [] {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  });
}

Resultat<void> ApplicationWin32::ouvrirFenetre(const ConfigFenetre& config, std::uint32_t idVue) {
  auto fenetre = FenetreWin32::creer(*this, config, vues_.get(), idVue);
  if (!fenetre) return fenetre.erreur();
  fenetres_.push_back(std::move(fenetre).valeur());
  fenetres_.back()->afficher();
  return {};
}

Resultat<void> ApplicationWin32::emettre(std::string_view evenement, const nlohmann::json& charge) {
  if constexpr (ESSAIS) {
    // The test build tells its tests what reached the event path, web view or not.
    std::printf("evenement %.*s %s\n", static_cast<int>(evenement.size()), evenement.data(),
                charge.dump().c_str());
    std::fflush(stdout);
  }
  return SocleFenetres::emettre(evenement, charge);
}

void ApplicationWin32::quitter(int code) {
  if (!surFilPrincipal()) {
    surBouclePrincipale([this, code] { quitter(code); });
    return;
  }
  code_ = code;
  // A program started from now on is the session's one (it waits for the data folder).
  if (instance_) instance_->liberer(cache_);
  notifier(EvenementExecution::sortieDemandee);
  PostQuitMessage(code);
}

void ApplicationWin32::surBouclePrincipale(std::function<void()> tache) {
  std::lock_guard garde(verrou_);
  taches_.push_back(std::move(tache));
  if (reveilPoste_) return;
  // One wake-up message for however many tasks; if it cannot be posted, the next task
  // tries again.
  reveilPoste_ = PostMessageW(cache_, MESSAGE_TACHES, 0, 0) != 0;
  if (!reveilPoste_) {
    std::fprintf(stderr, "cannot wake the main thread: %s\n", texteErreur(GetLastError()).c_str());
  }
}

void ApplicationWin32::executerTaches() {
  std::deque<std::function<void()>> prises;
  {
    std::lock_guard garde(verrou_);
    prises.swap(taches_);
    reveilPoste_ = false;
  }
  for (auto& tache : prises) {
    protege("a task of the main thread", 0, [&tache] {
      tache();
      return LRESULT{0};
    });
  }
}

Resultat<void> ApplicationWin32::ceder(const std::function<Resultat<void>()>& demarrer) {
  instance_->liberer(cache_);
  auto r = demarrer();
  if (!r) instance_->reprendre(cache_);
  return r;
}

Resultat<void> ApplicationWin32::creerIconeBarre(DescriptionBarre description) {
  if (barre_) return erreur("the tray icon exists already");
  auto barre = BarreWin32::creer(*this, cache_, std::move(description));
  if (!barre) return barre.erreur();
  barre_ = std::move(barre).valeur();
  return {};
}

void ApplicationWin32::fenetreDetruite() {
  // A window that fails while it is being created (before it is listed) ends nothing either.
  if (demontage_ || fenetres_.empty()) return;
  if (etiquettes().empty()) quitter(0);
}

LRESULT CALLBACK ApplicationWin32::procedureCachee(HWND fenetre, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(l);
    SetWindowLongPtrW(fenetre, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* application =
      reinterpret_cast<ApplicationWin32*>(GetWindowLongPtrW(fenetre, GWLP_USERDATA));
  if (!application || message == WM_NCCREATE) return DefWindowProcW(fenetre, message, w, l);
  return protege("the application's window procedure", 0,
                 [&] { return application->traiterCache(fenetre, message, w, l); });
}

LRESULT ApplicationWin32::traiterCache(HWND fenetre, UINT message, WPARAM w, LPARAM l) {
  if (message == MESSAGE_TACHES) {
    executerTaches();
    return 0;
  }
  if (message == WM_COPYDATA) {
    // Another start of the program in this session: it ends once this answers.
    const auto* donnees = reinterpret_cast<const COPYDATASTRUCT*>(l);
    if (!donnees || donnees->dwData != InstanceWin32::RELANCE) return FALSE;
    surBouclePrincipale([this] { relance(); });
    return TRUE;
  }
  if (message == MESSAGE_BARRE) {
    if (barre_) barre_->notification(l);
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(w) == 0) {
    if (barre_) barre_->commande(LOWORD(w));
    return 0;
  }
  if (messageBarreCreee_ != 0 && message == messageBarreCreee_) {
    if (barre_) barre_->ajouter();
    return 0;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(fenetre, GWLP_USERDATA, 0);
    cache_ = nullptr;
  }
  return DefWindowProcW(fenetre, message, w, l);
}

}  // namespace cadriciel::win32
