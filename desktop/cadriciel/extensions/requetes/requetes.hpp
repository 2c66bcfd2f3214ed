#pragma once

#include "pont/greffon.hpp"

namespace cadriciel::requetes {

// The framework's read-only application queries ("app"): version (the package's), name, identifier,
// bundle_type, supports_multiple_windows, framework_version.
class GreffonApplication final : public Greffon {
 public:
  std::string nom() const override { return "app"; }
  Resultat<void> enregistrer(pont::RegistreCommandes& registre) override;
};

// The framework's read-only window queries ("window") on the calling window, or on the one
// named by the argument "label": title, visibility, state, sizes, position, scale factor,
// the window list, and the framework's own maximise toggle. Nothing moves, resizes, hides
// or closes a window.
class GreffonFenetre final : public Greffon {
 public:
  std::string nom() const override { return "window"; }
  Resultat<void> enregistrer(pont::RegistreCommandes& registre) override;
};

// The version of this framework layer itself, apart from the program's.
inline constexpr const char* VERSION_CADRICIEL = "0.1.0";

}  // namespace cadriciel::requetes
