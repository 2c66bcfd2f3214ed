// No web view on Windows yet: its engine (WebView2) has no SDK among the packages this build
// can use. A web-view implementation replaces this file with one that answers a factory.
#include "win32/win32.prive.hpp"

namespace cadriciel::win32 {

Resultat<std::unique_ptr<FabriqueVues>> fabriqueVues(const Contexte&) {
  return erreur("no web view: this Windows build has no WebView2 implementation");
}

}  // namespace cadriciel::win32
