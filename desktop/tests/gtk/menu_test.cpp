// The web view's context menu keeps only its text and editing entries.
#include <gtest/gtest.h>

#include <vector>

#include "gtk/gtk.prive.hpp"

namespace cadriciel::gtk {
namespace {

using Actions = std::vector<WebKitContextMenuAction>;
constexpr auto SEPARATEUR = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

ObjetG<WebKitContextMenu> menu(const Actions& actions) {
  auto m = ObjetG<WebKitContextMenu>::adopter(webkit_context_menu_new());
  for (const auto a : actions) {
    webkit_context_menu_append(m.get(), a == SEPARATEUR
                                            ? webkit_context_menu_item_new_separator()
                                            : webkit_context_menu_item_new_from_stock_action(a));
  }
  return m;
}

Actions actions(WebKitContextMenu* m) {
  Actions resultat;
  for (GList* e = webkit_context_menu_get_items(m); e; e = e->next) {
    auto* element = WEBKIT_CONTEXT_MENU_ITEM(e->data);
    resultat.push_back(webkit_context_menu_item_is_separator(element)
                           ? SEPARATEUR
                           : webkit_context_menu_item_get_stock_action(element));
  }
  return resultat;
}

TEST(MenuContextuel, NiNavigationNiFenetreNiTelechargement) {
  const struct {
    const char* cas;
    Actions offertes;
    Actions restantes;
  } CAS[] = {
      {"a link",
       {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, SEPARATEUR,
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
       {}},
      {"the page",
       {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
        WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD},
       {}},
      {"an image and a frame",
       {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK},
       {}},
      {"selected text",
       {WEBKIT_CONTEXT_MENU_ACTION_COPY, SEPARATEUR, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
       {WEBKIT_CONTEXT_MENU_ACTION_COPY}},
      {"an editable field",
       {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, SEPARATEUR,
        WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
        SEPARATEUR, WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, SEPARATEUR, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
        SEPARATEUR, WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, SEPARATEUR,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK},
       {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, SEPARATEUR,
        WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
        SEPARATEUR, WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, SEPARATEUR, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
        SEPARATEUR, WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI}},
  };
  for (const auto& c : CAS) {
    auto m = menu(c.offertes);
    filtrerMenuContextuel(m.get());
    EXPECT_EQ(actions(m.get()), c.restantes) << c.cas;
  }
}

TEST(MenuContextuel, UnSousMenuEstFiltreAussi) {
  auto sous = menu({WEBKIT_CONTEXT_MENU_ACTION_BOLD, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK});
  auto m = menu({WEBKIT_CONTEXT_MENU_ACTION_PASTE});
  auto* police =
      webkit_context_menu_item_new_from_stock_action(WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU);
  webkit_context_menu_item_set_submenu(police, sous.get());
  webkit_context_menu_append(m.get(), police);
  filtrerMenuContextuel(m.get());
  ASSERT_EQ(webkit_context_menu_get_n_items(m.get()), 2u);
  EXPECT_EQ(actions(sous.get()), Actions{WEBKIT_CONTEXT_MENU_ACTION_BOLD});
}

}  // namespace
}  // namespace cadriciel::gtk
