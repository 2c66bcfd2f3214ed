// The bridge's transport as a plain exchange. Each backend reads the method, the Origin
// header and the body of a request to its `ipc:` scheme, and sends back the status, content
// type, headers and body answered here: the rules (methods, the allowed origin, the size cap)
// live here once, for every backend.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pont/pont.hpp"

namespace cadriciel::pont {

struct RequeteTransport {
  std::string methode;
  std::string origine;  // the Origin header; empty when there is none
  std::string corps;    // as lireCorps reads it
};

struct ReponseTransport {
  int statut = 200;
  std::string typeContenu;
  std::string corps;
  std::vector<std::pair<std::string, std::string>> entetes;
};

/// Reads a request body through `lire` (the bytes it put in the buffer; 0 or less at the
/// end), stopping once past the bridge's size cap, which lireMessage then refuses.
std::string lireCorps(const std::function<std::ptrdiff_t(char*, std::size_t)>& lire);

/// Serves one request from web view `vue` (nullptr: not one of the application's). Every
/// answer carries the allowed origin: the caller's when it is `origineLocale`, else
/// `origineLocale` itself, so no other page can read it. A preflight gets 204 with the
/// method and header it may use; any method but POST gets 405; a POST runs through `pont`,
/// whose answer reaches `livrer` on whatever thread it comes from (200 with JSON, or 400 with
/// the error as text).
void servir(Pont& pont, Application& application, const Vue* vue, RequeteTransport requete,
            std::string_view origineLocale, std::function<void(ReponseTransport)> livrer);

}  // namespace cadriciel::pont
