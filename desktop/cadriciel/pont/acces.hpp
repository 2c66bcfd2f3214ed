// Access control of the page-to-native bridge.
//
// The bridge asks a ControleAcces before it runs any command. The implementation that
// holds the program's resolved permission table is handed to the application through its
// context (Contexte::acces); until one is given the bridge refuses every command.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace cadriciel::pont {

/// Who is calling. Filled in by the bridge from the web view that carried the request.
struct Appelant {
  /// Label of the window whose web view sent the request ("main").
  std::string fenetre;
  /// Origin of the calling frame as the web view reports it: scheme "://" host [":" port],
  /// for instance "tarvane://localhost". Compare it exactly (see memeOrigine in origine.hpp),
  /// never by prefix. Empty when the web view sent none.
  std::string origine;
  /// True only when the call comes from the top frame of the window's page (the holder of
  /// the key that is injected into the top frame alone). Calls from iframes are false.
  bool trameSuperieure = false;
};

/// Outcome of an access check: allowed, or refused with a text naming the command.
class Decision {
 public:
  static Decision autoriser() { return Decision(true, {}); }
  static Decision refuser(std::string motif) { return Decision(false, std::move(motif)); }

  bool autorisee() const { return autorisee_; }
  /// The refusal text (empty when allowed); it is what the page's request rejects with.
  const std::string& motif() const { return motif_; }

 private:
  Decision(bool autorisee, std::string motif) : autorisee_(autorisee), motif_(std::move(motif)) {}
  bool autorisee_;
  std::string motif_;
};

/// The permission checker. `commande` is the full key, "plugin:<plugin>|<command>".
/// Called on the main thread for every bridge call, before the command runs.
class ControleAcces {
 public:
  virtual ~ControleAcces() = default;
  virtual Decision verifier(std::string_view commande, const Appelant& appelant) const = 0;
};

/// The usual refusal text: names the command and the window or origin that lacks the grant.
std::string motifRefus(std::string_view commande, const Appelant& appelant);

}  // namespace cadriciel::pont
