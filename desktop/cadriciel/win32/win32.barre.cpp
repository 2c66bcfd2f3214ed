// The notification-area icon (Shell_NotifyIcon) and its pop-up menu. A released left click
// is reported to the click handler; the right click opens the menu.
#include <cstdio>
#include <cwchar>
#include <optional>

#include "win32/win32.prive.hpp"

namespace cadriciel::win32 {
namespace {

// The code turns a DescriptionBarre into a notification-area icon and a pop-up menu, then routes
// their messages to the description's handlers. creer() builds the menu, picks an icon and fills
// donnees_, which ajouter() and the destructor use again to name the same icon. Mouse messages
// reach notification(), which calls surClic and may open the menu. A menu choice comes back
// separately as a command number, which commande() turns into an identifier through ids_.
constexpr UINT ID_ICONE = 1;

/// An icon made from RGBA pixels (a 32-bit top-down DIB with its alpha), or nullptr.
HICON iconeDe(const Image& image) {
  // The size must match exactly because the copy loop below trusts rgba.size() for both buffers: a
  // 16 x 16 image needs 1024 bytes. The cast comes first so that the product is computed in
  // std::size_t rather than int.
  if (image.largeur <= 0 || image.hauteur <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.largeur) * image.hauteur * 4) {
    return nullptr;
  }
  BITMAPV5HEADER entete{};
  entete.bV5Size = sizeof entete;
  entete.bV5Width = image.largeur;
  // A negative height makes the DIB top-down, so its rows run in the same order as the image's and
  // one index serves both.
  entete.bV5Height = -image.hauteur;
  entete.bV5Planes = 1;
  entete.bV5BitCount = 32;
  entete.bV5Compression = BI_BITFIELDS;
  entete.bV5RedMask = 0x00FF0000;
  entete.bV5GreenMask = 0x0000FF00;
  entete.bV5BlueMask = 0x000000FF;
  entete.bV5AlphaMask = 0xFF000000;
  void* pixels = nullptr;
  HDC ecran = GetDC(nullptr);
  HBITMAP couleur = CreateDIBSection(ecran, reinterpret_cast<const BITMAPINFO*>(&entete),
                                     DIB_RGB_COLORS, &pixels, nullptr, 0);
  ReleaseDC(nullptr, ecran);
  if (!couleur) return nullptr;
  auto* bgra = static_cast<std::uint8_t*>(pixels);
  // The masks above place blue in the lowest byte, so red and blue trade places: RGBA 10 20 30 FF
  // is stored as 30 20 10 FF.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    bgra[i] = image.rgba[i + 2];
    bgra[i + 1] = image.rgba[i + 1];
    bgra[i + 2] = image.rgba[i];
    bgra[i + 3] = image.rgba[i + 3];
  }
  HBITMAP masque = CreateBitmap(image.largeur, image.hauteur, 1, 1, nullptr);
  ICONINFO infos{};
  infos.fIcon = TRUE;
  infos.hbmColor = couleur;
  infos.hbmMask = masque;
  HICON icone = masque ? CreateIconIndirect(&infos) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
  // made.
  DeleteObject(couleur);
  if (masque) DeleteObject(masque);
  return icone;
}

// Messages without an entry give nullopt, which notification() drops. Windows sends a double-click
// message in place of the second press, so a double left click reads as press, release,
// doubleClic, release. A move has no button; its left/released values only fill the fields.
std::optional<EvenementBarre> evenementDe(UINT souris) {
  using Type = EvenementBarre::Type;
  switch (souris) {
    case WM_LBUTTONDOWN:
      return EvenementBarre{Type::clic, BoutonSouris::gauche, EtatBouton::enfonce};
    case WM_LBUTTONUP:
      return EvenementBarre{Type::clic, BoutonSouris::gauche, EtatBouton::relache};
    case WM_RBUTTONDOWN:
      return EvenementBarre{Type::clic, BoutonSouris::droit, EtatBouton::enfonce};
    case WM_RBUTTONUP:
      return EvenementBarre{Type::clic, BoutonSouris::droit, EtatBouton::relache};
    case WM_MBUTTONDOWN:
      return EvenementBarre{Type::clic, BoutonSouris::milieu, EtatBouton::enfonce};
    case WM_MBUTTONUP:
      return EvenementBarre{Type::clic, BoutonSouris::milieu, EtatBouton::relache};
    case WM_LBUTTONDBLCLK:
      return EvenementBarre{Type::doubleClic, BoutonSouris::gauche, EtatBouton::relache};
    case WM_RBUTTONDBLCLK:
      return EvenementBarre{Type::doubleClic, BoutonSouris::droit, EtatBouton::relache};
    case WM_MOUSEMOVE:
      return EvenementBarre{Type::deplacement, BoutonSouris::gauche, EtatBouton::relache};
    default:
      return std::nullopt;
  }
}

/// The menu as Win32 holds it, for the test build's tests: the items' texts in order
/// (inactive ones marked), null for a separator.
void decrireMenu(HMENU menu) {
  nlohmann::json entrees = nlohmann::json::array();
  // GetMenuItemCount answers -1 on failure; the loop then does not run and an empty list is
  // printed.
  const int nombre = GetMenuItemCount(menu);
  for (int i = 0; i < nombre; ++i) {
    wchar_t texte[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = texte;
    info.cch = 255;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) {
      entrees.push_back(nullptr);
    } else {
      entrees.push_back(etroit(texte) + ((info.fState & MFS_DISABLED) ? " (inactif)" : ""));
    }
  }
  std::printf("menu %s\n", entrees.dump().c_str());
  std::fflush(stdout);
}

}  // namespace

BarreWin32::BarreWin32(ApplicationWin32& application, HWND cache, DescriptionBarre description)
    : application_(application), cache_(cache), description_(std::move(description)) {}

Resultat<std::unique_ptr<BarreWin32>> BarreWin32::creer(ApplicationWin32& application, HWND cache,
                                                        DescriptionBarre description) {
  if (description.id.empty()) return erreur("the tray icon has no identifier");
  std::unique_ptr<BarreWin32> barre(new BarreWin32(application, cache, std::move(description)));
  const auto& d = barre->description_;

  barre->menu_ = CreatePopupMenu();
  if (!barre->menu_) return erreurSysteme("cannot create the tray menu");
  for (const auto& entree : d.menu.entrees) {
    BOOL ajoute = FALSE;
    if (const auto* e = std::get_if<ElementMenu>(&entree)) {
      if (e->id.empty()) return erreur("a menu item has no identifier");
      // The identifier is stored before the item is appended, so ids_.size() is already its
      // command number. Item, separator, item gives commands 1 and 2: separators use no number,
      // and 0 never names an item.
      barre->ids_.push_back(e->id);
      std::wstring texte = large(e->texte);
      // Win32 draws what follows the tab in a separate column. This is display text only and
      // registers no keyboard shortcut.
      if (!e->raccourci.empty()) texte += L"\t" + large(e->raccourci);
      ajoute = AppendMenuW(barre->menu_, MF_STRING | (e->actif ? MF_ENABLED : MF_GRAYED),
                           barre->ids_.size(), texte.c_str());
    } else {
      ajoute = AppendMenuW(barre->menu_, MF_SEPARATOR, 0, nullptr);
    }
    if (!ajoute) return erreurSysteme("cannot add a tray menu item");
  }

  // The description's image, else the executable's icon at the small-icon size; else the
  // icon is left unset.
  if (d.icone) {
    barre->icone_ = iconeDe(*d.icone);
    // Set only for an icon made by iconeDe(). The LR_SHARED fallback below belongs to the system
    // and must not be passed to DestroyIcon.
    barre->iconeAPart_ = barre->icone_ != nullptr;
  }
  if (!barre->icone_) {
    barre->icone_ = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ICONE_PROGRAMME), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  }

  auto& n = barre->donnees_;
  n.cbSize = sizeof n;
  // hWnd and uID together identify the icon to the shell, for the later NIM_DELETE as well as for
  // NIM_ADD.
  n.hWnd = cache;
  n.uID = ID_ICONE;
  n.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP | (barre->icone_ ? NIF_ICON : 0);
  n.uCallbackMessage = ApplicationWin32::MESSAGE_BARRE;
  n.hIcon = barre->icone_;
  // The last element of szTip is left alone and stays zero from donnees_'s initialisation, so a
  // tooltip cut to fit is still terminated.
  const std::wstring infobulle = large(d.infobulle).substr(0, std::size(n.szTip) - 1);
  std::wcsncpy(n.szTip, infobulle.c_str(), std::size(n.szTip) - 1);
  // Where the shell is not running yet, the icon comes when it announces itself
  // ("TaskbarCreated").
  barre->ajouter();
  return barre;
}

// Also runs when creer() returns early, which is how a partly built menu gets released. The
// shell's icon is removed before the handles are destroyed.
BarreWin32::~BarreWin32() {
  Shell_NotifyIconW(NIM_DELETE, &donnees_);
  if (menu_) DestroyMenu(menu_);
  if (iconeAPart_) DestroyIcon(icone_);
}

void BarreWin32::ajouter() {
  Shell_NotifyIconW(NIM_DELETE, &donnees_);  // a restarted shell may still hold it
  // A refusal is only logged, so creer() still succeeds; donnees_ stays ready for another call.
  if (!Shell_NotifyIconW(NIM_ADD, &donnees_)) {
    std::fprintf(stderr, "the notification-area icon could not be added yet\n");
  }
}

void BarreWin32::notification(LPARAM evenement) {
  const UINT souris = LOWORD(evenement);
  const auto lu = evenementDe(souris);
  if (!lu) return;
  // Only releases open the menu: the right button's, and the left button's when menuClicGauche is
  // set. The click handler runs first in either case.
  const bool menu =
      (souris == WM_RBUTTONUP) || (souris == WM_LBUTTONUP && description_.menuClicGauche);
  if (description_.surClic) description_.surClic(application_, *lu);
  if (menu) ouvrirMenu();
}

void BarreWin32::ouvrirMenu() {
  POINT pointeur;
  GetCursorPos(&pointeur);
  // Without this the menu stays open when the user clicks elsewhere.
  SetForegroundWindow(cache_);
  if constexpr (ESSAIS) decrireMenu(menu_);
  // The system setting says on which side menus drop. With TPM_BOTTOMALIGN the menu opens above
  // the pointer. As TPM_RETURNCMD is not given, the choice is sent to cache_ as WM_COMMAND instead
  // of being returned here.
  const UINT alignement = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  TrackPopupMenuEx(menu_, alignement | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, pointeur.x, pointeur.y,
                   cache_, nullptr);
  // The call above returns once the menu has closed. This empty message completes the switch to
  // cache_; without it, the next menu can vanish as soon as it opens.
  PostMessageW(cache_, WM_NULL, 0, 0);
}

void BarreWin32::commande(UINT numero) {
  // With two items, 1 and 2 select ids_[0] and ids_[1], while 0 and 3 are ignored.
  if (numero == 0 || numero > ids_.size() || !description_.surMenu) return;
  const std::string id = ids_[numero - 1];  // the handler may end the program
  description_.surMenu(application_, id);
}

}  // namespace cadriciel::win32
