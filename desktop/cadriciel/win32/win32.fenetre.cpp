// A window of the application on Win32. Sizes in the configuration are logical pixels: the
// window scales them by its monitor's DPI (the program is per-monitor DPI aware).
#include "win32/win32.prive.hpp"

namespace cadriciel::win32 {
namespace {

// The code ties each FenetreWin32 to one Win32 window and translates between logical and physical
// pixels. creer() passes the object to CreateWindowExW, procedure() stores it in the window at
// WM_NCCREATE, and later messages go through it to traiter(). The queries ask the system for the
// current state instead of caching it. fenetre_ is the shared sign of life: it becomes null at
// WM_NCDESTROY, after which the object may remain, actions return an error and state queries
// answer false or empty values.
constexpr const wchar_t* CLASSE = L"cadriciel.fenetre";

HICON iconeProgramme(int metriqueLargeur, int metriqueHauteur) {
  const int largeur = GetSystemMetrics(metriqueLargeur);
  const int hauteur = GetSystemMetrics(metriqueHauteur);
  // Shared icons from the executable's group: the system keeps them.
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ICONE_PROGRAMME),
                                       IMAGE_ICON, largeur > 0 ? largeur : 32,
                                       hauteur > 0 ? hauteur : 32, LR_SHARED));
}

// Without a window, or if the query fails, the answer is 96 DPI, a scale of 1. It is never zero,
// so versLogique() can divide by it.
UINT dpi(HWND fenetre) {
  const UINT valeur = fenetre ? GetDpiForWindow(fenetre) : 0;
  return valeur ? valeur : USER_DEFAULT_SCREEN_DPI;
}

// MulDiv uses a 64-bit intermediate and rounds to nearest: 800 logical pixels at 144 DPI become
// 1200, and versLogique() turns 1200 back into 800.
int versPhysique(int logique, UINT points) {
  return MulDiv(logique, static_cast<int>(points), USER_DEFAULT_SCREEN_DPI);
}

int versLogique(int physique, UINT points) {
  return MulDiv(physique, USER_DEFAULT_SCREEN_DPI, static_cast<int>(points));
}

}  // namespace

// Must succeed before creer(), which names this class. A class that is already registered counts
// as success, so a repeated call does no harm.
Resultat<void> FenetreWin32::enregistrerClasse() {
  WNDCLASSEXW classe{};
  classe.cbSize = sizeof classe;
  classe.style = CS_HREDRAW | CS_VREDRAW;
  classe.lpfnWndProc = procedure;
  classe.hInstance = GetModuleHandleW(nullptr);
  classe.hIcon = iconeProgramme(SM_CXICON, SM_CYICON);
  classe.hIconSm = iconeProgramme(SM_CXSMICON, SM_CYSMICON);
  classe.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class brush given as a system colour must be the colour's number plus one, since a null
  // value means no background brush.
  classe.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  classe.lpszClassName = CLASSE;
  if (!RegisterClassExW(&classe) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return erreurSysteme("cannot register the window class");
  }
  return {};
}

FenetreWin32::FenetreWin32(ApplicationWin32& application, const ConfigFenetre& config)
    : application_(application),
      etiquette_(config.etiquette),
      titre_(large(config.titre)),
      largeur_(config.largeur),
      hauteur_(config.hauteur),
      largeurMin_(config.largeurMin.value_or(0)),
      hauteurMin_(config.hauteurMin.value_or(0)) {
  // Neither style contains WS_VISIBLE, so the window stays hidden until it is shown. The mask
  // below changes nothing for WS_POPUP, which has neither of those bits.
  style_ = config.decoree ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  if (!config.redimensionnable) style_ &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
}

Resultat<std::unique_ptr<FenetreWin32>> FenetreWin32::creer(ApplicationWin32& application,
                                                            const ConfigFenetre& config,
                                                            FabriqueVues* vues,
                                                            std::uint32_t idVue) {
  std::unique_ptr<FenetreWin32> fenetre(new FenetreWin32(application, config));
  // The system places the window; its size follows once its DPI is known.
  HWND poignee = CreateWindowExW(0, CLASSE, fenetre->titre_.c_str(), fenetre->style_, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), fenetre.get());
  if (!poignee) return erreurSysteme("cannot create window " + config.etiquette);
  const SIZE taille = fenetre->tailleExterieurePour(fenetre->largeur_, fenetre->hauteur_);
  SetWindowPos(poignee, nullptr, 0, 0, taille.cx, taille.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Centring follows the resize because it uses the final outer rectangle. In a 1920 x 1040 work
  // area at the origin, a 1200 x 800 window goes to (360, 120).
  if (config.centree) {
    RECT cadre, travail;
    GetWindowRect(poignee, &cadre);
    MONITORINFO ecran{};
    ecran.cbSize = sizeof ecran;
    GetMonitorInfoW(MonitorFromWindow(poignee, MONITOR_DEFAULTTOPRIMARY), &ecran);
    travail = ecran.rcWork;
    SetWindowPos(poignee, nullptr,
                 travail.left + ((travail.right - travail.left) - (cadre.right - cadre.left)) / 2,
                 travail.top + ((travail.bottom - travail.top) - (cadre.bottom - cadre.top)) / 2, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Without a factory the window simply has no view. If making the view fails, the unique_ptr
  // destroys the window, and that path also reaches application_.fenetreDetruite() through
  // WM_NCDESTROY.
  if (vues) {
    pont::Vue identite;
    identite.id = idVue;
    identite.fenetre = config.etiquette;
    auto vue = vues->creer(application, poignee, config, std::move(identite));
    if (!vue) return vue.erreur();
    fenetre->vue_ = std::move(vue).valeur();
    fenetre->vue_->charger(application.adresseDepart(config));
  }
  return fenetre;
}

// The view goes first, while its host window still exists. DestroyWindow then sends WM_NCDESTROY
// back into traiter() before it returns, with the members still alive. A window already closed has
// a null fenetre_ and is skipped.
FenetreWin32::~FenetreWin32() {
  vue_.reset();
  if (fenetre_) DestroyWindow(fenetre_);
}

void FenetreWin32::afficher() {
  if (!fenetre_) return;
  // SW_SHOWDEFAULT follows the show state the program was started with, unlike montrer(), which
  // uses SW_SHOW.
  ShowWindow(fenetre_, SW_SHOWDEFAULT);
  UpdateWindow(fenetre_);
}

// The client area is scaled first and the frame added afterwards at the same DPI, because frame
// sizes do not scale linearly from logical ones. At 144 DPI, 800 x 600 becomes a 1200 x 900 client
// area plus its frame. AdjustWindowRectExForDpi can make left and top negative, hence the
// subtractions.
SIZE FenetreWin32::tailleExterieurePour(int largeur, int hauteur) const {
  const UINT points = dpi(fenetre_);
  RECT zone{0, 0, versPhysique(largeur, points), versPhysique(hauteur, points)};
  AdjustWindowRectExForDpi(&zone, style_, FALSE, 0, points);
  return {zone.right - zone.left, zone.bottom - zone.top};
}

Resultat<void> FenetreWin32::montrer() {
  if (!fenetre_) return erreur("the window is closed");
  ShowWindow(fenetre_, SW_SHOW);  // answers the previous visibility, not a failure
  return {};
}

Resultat<void> FenetreWin32::demineuriser() {
  if (!fenetre_) return erreur("the window is closed");
  // The test matters because SW_RESTORE would also shrink a maximised window back to its normal
  // size.
  if (IsIconic(fenetre_)) ShowWindow(fenetre_, SW_RESTORE);
  return {};
}

Resultat<void> FenetreWin32::focaliser() {
  if (!fenetre_) return erreur("the window is closed");
  // Windows limits which process may take the foreground, so a refusal is an ordinary result. The
  // view gets the keyboard focus only after the window has come forward.
  if (!SetForegroundWindow(fenetre_)) return erreur("the system refused the focus");
  if (vue_) vue_->focaliser();
  return {};
}

Resultat<void> FenetreWin32::basculerMaximisation() {
  if (!fenetre_) return erreur("the window is closed");
  ShowWindow(fenetre_, IsZoomed(fenetre_) ? SW_RESTORE : SW_MAXIMIZE);
  return {};
}

std::string FenetreWin32::titre() const {
  if (!fenetre_) return etroit(titre_);
  // The extra character holds the terminator, which the resize then removes: a title of 5
  // characters uses a buffer of 6 and ends at 5. A closed window answers with its configured title
  // instead.
  std::wstring texte(static_cast<std::size_t>(GetWindowTextLengthW(fenetre_)) + 1, L'\0');
  texte.resize(static_cast<std::size_t>(
      GetWindowTextW(fenetre_, texte.data(), static_cast<int>(texte.size()))));
  return etroit(texte);
}

bool FenetreWin32::visible() const { return fenetre_ && IsWindowVisible(fenetre_); }
bool FenetreWin32::minimisee() const { return fenetre_ && IsIconic(fenetre_); }
bool FenetreWin32::maximisee() const { return fenetre_ && IsZoomed(fenetre_); }

// Full screen is deduced, not stored: the window has no caption bits and its rectangle equals the
// whole monitor's, taskbar included. A decorated maximised window therefore answers false.
bool FenetreWin32::pleinEcran() const {
  if (!fenetre_ || (GetWindowLongPtrW(fenetre_, GWL_STYLE) & WS_CAPTION)) return false;
  RECT cadre;
  MONITORINFO ecran{};
  ecran.cbSize = sizeof ecran;
  if (!GetWindowRect(fenetre_, &cadre) ||
      !GetMonitorInfoW(MonitorFromWindow(fenetre_, MONITOR_DEFAULTTONEAREST), &ecran)) {
    return false;
  }
  return EqualRect(&cadre, &ecran.rcMonitor);
}

bool FenetreWin32::focalisee() const { return fenetre_ && GetForegroundWindow() == fenetre_; }

bool FenetreWin32::redimensionnable() const {
  return fenetre_ && (GetWindowLongPtrW(fenetre_, GWL_STYLE) & WS_THICKFRAME);
}

bool FenetreWin32::decoree() const {
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the comparison requires both; a plain
  // border is not a decoration.
  return fenetre_ && (GetWindowLongPtrW(fenetre_, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

Dimensions FenetreWin32::tailleInterieure() const {
  RECT zone{};
  if (!fenetre_ || !GetClientRect(fenetre_, &zone)) return {};
  const UINT points = dpi(fenetre_);
  // A client rectangle starts at (0, 0), so right and bottom are its width and height.
  return {versLogique(zone.right, points), versLogique(zone.bottom, points)};
}

Dimensions FenetreWin32::tailleExterieure() const {
  RECT cadre{};
  if (!fenetre_ || !GetWindowRect(fenetre_, &cadre)) return {};
  const UINT points = dpi(fenetre_);
  return {versLogique(cadre.right - cadre.left, points),
          versLogique(cadre.bottom - cadre.top, points)};
}

Position FenetreWin32::positionExterieure() const {
  RECT cadre{};
  if (!fenetre_ || !GetWindowRect(fenetre_, &cadre)) return {};
  const UINT points = dpi(fenetre_);
  // The physical screen position is divided by this window's own scale: a left edge at 1920 on a
  // 144 DPI monitor is reported as 1280.
  return {versLogique(cadre.left, points), versLogique(cadre.top, points)};
}

double FenetreWin32::facteurEchelle() const {
  return static_cast<double>(dpi(fenetre_)) / USER_DEFAULT_SCREEN_DPI;
}

LRESULT CALLBACK FenetreWin32::procedure(HWND poignee, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* fenetre =
        static_cast<FenetreWin32*>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams);
    fenetre->fenetre_ = poignee;
    SetWindowLongPtrW(poignee, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fenetre));
  }
  auto* fenetre = reinterpret_cast<FenetreWin32*>(GetWindowLongPtrW(poignee, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE has stored the object,
  // and others after WM_NCDESTROY has cleared it. They get the default handling.
  if (!fenetre) return DefWindowProcW(poignee, message, w, l);
  return protege("the window procedure", 0, [&] { return fenetre->traiter(message, w, l); });
}

LRESULT FenetreWin32::traiter(UINT message, WPARAM w, LPARAM l) {
  // A copy is kept because WM_NCDESTROY clears fenetre_ before the handle is passed to
  // DefWindowProcW.
  HWND poignee = fenetre_;
  switch (message) {
    case WM_GETMINMAXINFO: {
      auto* limites = reinterpret_cast<MINMAXINFO*>(l);
      // Worked out for each message, so the limit follows the window's current DPI. A minimum of 0
      // means none was configured and leaves the system's value for that dimension.
      const SIZE minimum = tailleExterieurePour(largeurMin_, hauteurMin_);
      if (largeurMin_ > 0) limites->ptMinTrackSize.x = minimum.cx;
      if (hauteurMin_ > 0) limites->ptMinTrackSize.y = minimum.cy;
      return 0;
    }
    case WM_DPICHANGED: {
      // Windows proposes a rectangle already scaled for the new DPI. Applying it keeps the logical
      // size and leads to a WM_SIZE that resizes the view.
      const auto* proposee = reinterpret_cast<const RECT*>(l);
      SetWindowPos(poignee, nullptr, proposee->left, proposee->top,
                   proposee->right - proposee->left, proposee->bottom - proposee->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      // Sizes also arrive while creer() is still running, before there is a view. Minimising is
      // left out so that the view keeps its last useful size.
      if (vue_ && w != SIZE_MINIMIZED) {
        RECT zone;
        GetClientRect(poignee, &zone);
        vue_->redimensionner(zone);
      }
      break;
    case WM_SETFOCUS:
      if (vue_) vue_->focaliser();
      return 0;
    case WM_CLOSE:
      DestroyWindow(poignee);
      return 0;
    // The order matters: clearing the user data sends later messages to the default handling, and
    // detruite() must be true before the application is told. After that call only the local
    // result is used, so nothing here depends on the object any longer.
    case WM_NCDESTROY: {
      vue_.reset();
      SetWindowLongPtrW(poignee, GWLP_USERDATA, 0);
      fenetre_ = nullptr;
      const LRESULT resultat = DefWindowProcW(poignee, message, w, l);
      application_.fenetreDetruite();
      return resultat;
    }
    default:
      break;
  }
  return DefWindowProcW(poignee, message, w, l);
}

}  // namespace cadriciel::win32
