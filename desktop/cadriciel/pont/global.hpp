// The desktop global: the script that gives the top frame of the program's pages the bridge.
#pragma once

#include <string>

namespace cadriciel::pont {

/// The desktop global, frozen, installed at document start in the top frame only.
///
/// What the top-frame key guarantees. The key is never a value any script can read: it lives
/// in this script's closure, which only `invoquer` uses, and `invoquer` writes the request
/// with the fetch, JSON and text functions taken here, before any script of the page runs,
/// into an options object without a prototype; what the page or a frame puts in their place
/// later never sees a request. Each page load gets its own key. So a request that carries it
/// was sent by `invoquer` of the window's current top-frame page: calls made with a frame's
/// own fetch, from any origin, an about:blank frame filled by document.write included, are
/// refused as not from the top frame. It cannot tell who called `invoquer`: a frame of the
/// page's own origin can reach the top frame's objects (and press its buttons), so a
/// web engine gives no way to keep such a frame from acting through the top frame. The program's
/// pages make no such frame with content from elsewhere (the policy admits only the
/// program's own scheme).
std::string scriptGlobal(const std::string& fenetre, const std::string& cle);

}  // namespace cadriciel::pont
