// The web view's context menu: only its text and editing entries. Those that open links,
// frames, images or media, download them, go back, forward or reload would act outside the
// navigation policy; the inspector is left out too.
#include "gtk/gtk.prive.hpp"

namespace cadriciel::gtk {

bool actionMenuAdmise(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
      return true;
    default:
      return false;
  }
}

void filtrerMenuContextuel(WebKitContextMenu* menu) {
  // Copied first: removing an item changes the menu's own list.
  std::vector<WebKitContextMenuItem*> elements;
  for (GList* e = webkit_context_menu_get_items(menu); e; e = e->next)
    elements.push_back(WEBKIT_CONTEXT_MENU_ITEM(e->data));
  bool separateurPossible = false;  // no separator first, last or twice in a row
  WebKitContextMenuItem* dernierSeparateur = nullptr;
  for (auto* element : elements) {
    if (webkit_context_menu_item_is_separator(element)) {
      if (separateurPossible) {
        dernierSeparateur = element;
        separateurPossible = false;
      } else {
        webkit_context_menu_remove(menu, element);
      }
      continue;
    }
    bool garde = actionMenuAdmise(webkit_context_menu_item_get_stock_action(element));
    if (auto* sous = webkit_context_menu_item_get_submenu(element); garde && sous) {
      filtrerMenuContextuel(sous);
      garde = webkit_context_menu_get_n_items(sous) > 0;
    }
    if (garde) {
      separateurPossible = true;
      dernierSeparateur = nullptr;
    } else {
      webkit_context_menu_remove(menu, element);
    }
  }
  if (dernierSeparateur) webkit_context_menu_remove(menu, dernierSeparateur);
}

}  // namespace cadriciel::gtk
