// The Win32 backend: private declarations shared by its files. Nothing outside win32/
// includes this header, so <windows.h> stays out of the shell and the plugins.
#pragma once

#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "app/constructeur.hpp"
#include "app/socle.hpp"
#include "noyau/win32.texte.hpp"
#include "pont/pont.hpp"

namespace cadriciel::win32 {

#ifdef CADRICIEL_ESSAIS
inline constexpr bool ESSAIS = true;
#else
inline constexpr bool ESSAIS = false;
#endif

/// The icon group of the executable (the system's IDI_APPLICATION number).
inline constexpr WORD ICONE_PROGRAMME = 32512;

/// The class of the application's hidden window.
inline constexpr const wchar_t* CLASSE_CACHEE = L"cadriciel.application";

/// `action` + ": " + the description of GetLastError().
Erreur erreurSysteme(std::string_view action);

/// Runs a window procedure's body; an exception never leaves it: it is reported on the
/// standard error stream and the message gets `siEchec`.
void signalerException(const char* ou, const char* quoi) noexcept;

template <typename Corps>
LRESULT protege(const char* ou, LRESULT siEchec, Corps&& corps) noexcept {
  try {
    return corps();
  } catch (const std::exception& e) {
    signalerException(ou, e.what());
  } catch (...) {
    signalerException(ou, "unknown exception");
  }
  return siEchec;
}

class ApplicationWin32;

/// Closes a kernel handle when it goes.
struct FermerPoignee {
  void operator()(HANDLE poignee) const { CloseHandle(poignee); }
};
using Poignee = std::unique_ptr<void, FermerPoignee>;

/// One program per user session: the first program owns a mutex named after the application
/// identifier and the user, in the session's namespace, and holds its data folder's lock
/// file open for itself alone. A program started while it runs finds the first's hidden
/// window (its title is the identifier), asks it with WM_COPYDATA to show itself, and ends.
class InstanceWin32 {
 public:
  /// WM_COPYDATA's dwData that asks the first program to show itself.
  static constexpr ULONG_PTR RELANCE = 0x6c616e63;

  /// Takes the session's mutex, or hands over to the program that owns it, trying for up to
  /// `delai` while that program comes up.
  static Resultat<std::unique_ptr<InstanceWin32>> enregistrer(const std::string& identifiant,
                                                              std::chrono::milliseconds delai);

  /// This program handed over to the session's first one: it has nothing more to do.
  bool seconde() const { return seconde_; }

  /// First program: opens `dossier`'s lock file for this process alone, waiting up to
  /// `delai` for a program that is ending to let it go.
  Resultat<void> verrouiller(const std::wstring& dossier, std::chrono::milliseconds delai);

  /// Gives up being the session's first program (main thread): a program started from now on
  /// takes the mutex, and no longer finds `cache`, whose title is cleared.
  void liberer(HWND cache);
  /// Takes the mutex and the title back after `liberer`, unless another program took it.
  void reprendre(HWND cache);

 private:
  InstanceWin32() = default;

  std::wstring identifiant_;
  Poignee mutex_;
  Poignee verrou_;
  bool tenu_ = false;
  bool seconde_ = false;
};

/// The user's data folder of the program (%LOCALAPPDATA%\<identifiant>), created if needed.
Resultat<std::wstring> dossierDonnees(const std::string& identifiant);

/// The web view inside a window, as a web-view implementation provides it.
class VueWin32 {
 public:
  virtual ~VueWin32() = default;
  virtual void charger(const std::string& adresse) = 0;
  /// The host window's client area, in physical pixels, changed.
  virtual void redimensionner(const RECT& zone) = 0;
  virtual void focaliser() = 0;
};

/// Makes the web views of an application: what a web-view implementation supplies.
class FabriqueVues {
 public:
  virtual ~FabriqueVues() = default;
  /// A web view filling `hote`, with its bridge identity `identite`.
  virtual Resultat<std::unique_ptr<VueWin32>> creer(ApplicationWin32& application, HWND hote,
                                                    const ConfigFenetre& config,
                                                    pont::Vue identite) = 0;
};

/// The web-view implementation linked into this build, or why there is none.
Resultat<std::unique_ptr<FabriqueVues>> fabriqueVues(const Contexte& contexte);
/// The test build's stand-in where no web view runs: each view only asks for its page
/// through the program's scheme handler and writes the answer on the standard output.
std::unique_ptr<FabriqueVues> fabriqueVuesEssai();

class FenetreWin32 final : public Fenetre {
 public:
  /// Creates the window (hidden until `afficher`) and, when there is a factory, its web view.
  static Resultat<std::unique_ptr<FenetreWin32>> creer(ApplicationWin32& application,
                                                       const ConfigFenetre& config,
                                                       FabriqueVues* vues, std::uint32_t idVue);
  ~FenetreWin32() override;
  FenetreWin32(const FenetreWin32&) = delete;
  FenetreWin32& operator=(const FenetreWin32&) = delete;

  const std::string& etiquette() const override { return etiquette_; }
  Resultat<void> montrer() override;
  Resultat<void> demineuriser() override;
  Resultat<void> focaliser() override;
  Resultat<void> basculerMaximisation() override;
  std::string titre() const override;
  bool visible() const override;
  bool minimisee() const override;
  bool maximisee() const override;
  bool pleinEcran() const override;
  bool focalisee() const override;
  bool redimensionnable() const override;
  bool decoree() const override;
  Dimensions tailleInterieure() const override;
  Dimensions tailleExterieure() const override;
  Position positionExterieure() const override;
  double facteurEchelle() const override;

  void afficher();
  bool detruite() const { return fenetre_ == nullptr; }

  static Resultat<void> enregistrerClasse();

 private:
  FenetreWin32(ApplicationWin32& application, const ConfigFenetre& config);
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);
  LRESULT traiter(UINT message, WPARAM w, LPARAM l);
  /// The outer size, in physical pixels, whose client area is `largeur` x `hauteur` logical.
  SIZE tailleExterieurePour(int largeur, int hauteur) const;

  ApplicationWin32& application_;
  std::string etiquette_;
  std::wstring titre_;
  int largeur_, hauteur_;
  int largeurMin_, hauteurMin_;
  DWORD style_;
  HWND fenetre_ = nullptr;  // cleared at WM_NCDESTROY
  std::unique_ptr<VueWin32> vue_;
};

/// The notification-area icon and its menu. Its messages arrive at the application's
/// hidden window.
class BarreWin32 {
 public:
  static Resultat<std::unique_ptr<BarreWin32>> creer(ApplicationWin32& application, HWND cache,
                                                     DescriptionBarre description);
  ~BarreWin32();
  BarreWin32(const BarreWin32&) = delete;
  BarreWin32& operator=(const BarreWin32&) = delete;

  /// The icon's callback message (mouse messages in its low word).
  void notification(LPARAM evenement);
  /// A menu item was picked (its command number).
  void commande(UINT numero);
  /// The shell restarted ("TaskbarCreated"): the icon is added again.
  void ajouter();

 private:
  BarreWin32(ApplicationWin32& application, HWND cache, DescriptionBarre description);
  void ouvrirMenu();

  ApplicationWin32& application_;
  HWND cache_;
  DescriptionBarre description_;
  NOTIFYICONDATAW donnees_{};
  HMENU menu_ = nullptr;
  HICON icone_ = nullptr;
  bool iconeAPart_ = false;       // made from the description's image: ours to destroy
  std::vector<std::string> ids_;  // command number n is ids_[n - 1]
};

class ApplicationWin32 final : public SocleFenetres<FenetreWin32> {
 public:
  /// The hidden window's messages.
  static constexpr UINT MESSAGE_TACHES = WM_APP + 1;
  static constexpr UINT MESSAGE_BARRE = WM_APP + 2;

  ApplicationWin32(Contexte contexte, std::vector<std::unique_ptr<Greffon>> greffons,
                   Installation installation, NouveauLancement nouveauLancement);
  ~ApplicationWin32() override;
  /// Everything that can fail when the application is built.
  Resultat<void> preparer();

  // Application
  Resultat<void> emettre(std::string_view evenement, const nlohmann::json& charge) override;
  void quitter(int code) override;
  void surBouclePrincipale(std::function<void()> tache) override;
  Resultat<void> creerIconeBarre(DescriptionBarre description) override;

  Resultat<void> ceder(const std::function<Resultat<void>()>& demarrer) override;

  // ApplicationConstruite
  int executer(std::function<void(EvenementExecution)> rappel) override;

  // For the backend's own parts.
  bool surFilPrincipal() const { return GetCurrentThreadId() == filPrincipal_; }
  /// The folder a web view keeps its data in (local storage), this process's alone.
  const std::wstring& donnees() const { return donnees_; }
  void fenetreDetruite();

 private:
  static LRESULT CALLBACK procedureCachee(HWND, UINT, WPARAM, LPARAM);
  LRESULT traiterCache(HWND fenetre, UINT message, WPARAM w, LPARAM l);
  void executerTaches();
  Resultat<void> ouvrirFenetre(const ConfigFenetre& config, std::uint32_t idVue) override;

  std::unique_ptr<InstanceWin32> instance_;
  std::wstring donnees_;
  std::unique_ptr<FabriqueVues> vues_;
  std::unique_ptr<BarreWin32> barre_;
  HWND cache_ = nullptr;
  UINT messageBarreCreee_ = 0;  // "TaskbarCreated"
  DWORD filPrincipal_ = 0;
  std::mutex verrou_;
  std::deque<std::function<void()>> taches_;  // under verrou_
  bool reveilPoste_ = false;                  // under verrou_: one wake-up message at a time
  bool demontage_ = false;
};

}  // namespace cadriciel::win32
