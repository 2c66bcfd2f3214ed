// The bridge's wire format, page to native.
//
// The page POSTs to "ipc://localhost/" a body that is one JSON object:
//   {"cmd": "plugin:<plugin>|<command>", "cle": "<key of the top frame>", "args": {...}}
// "args" may be missing or null (no arguments). The reply is status 200 with the result as
// JSON, or status 400 with the error as plain text.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "noyau/resultat.hpp"

namespace cadriciel::pont {

/// Largest body the bridge reads. The page's largest request, opening an address in the
/// browser, takes a few kilobytes; anything much larger is refused before it is parsed.
inline constexpr std::size_t TAILLE_MAX_MESSAGE = 64 * 1024;
/// Deepest nesting of objects and arrays in a body, the message object itself counting as
/// one. The page's requests nest three deep; the tree is copied and written out recursively,
/// so this bounds the stack those take.
inline constexpr std::size_t PROFONDEUR_MAX_MESSAGE = 32;

struct Message {
  std::string commande;  // "plugin:<plugin>|<command>"
  std::string greffon;
  std::string nom;
  std::string cle;
  nlohmann::json args = nlohmann::json::object();
};

/// Parses and checks one request body (size, then nesting, then form). Never throws.
Resultat<Message> lireMessage(std::string_view corps);

/// Splits "plugin:<plugin>|<command>"; both names non-empty, made of [a-z0-9_-].
Resultat<std::pair<std::string, std::string>> lireCle(std::string_view commande);

/// The id of a channel as the page serialises it: "__CANAL__:<id>".
Resultat<std::uint32_t> lireCanal(const nlohmann::json& valeur);

}  // namespace cadriciel::pont
