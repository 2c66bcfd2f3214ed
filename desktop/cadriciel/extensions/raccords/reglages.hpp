// The self-update settings compiled into the program.
#pragma once

#include <nlohmann/json.hpp>

#include "majauto/majauto.hpp"
#include "noyau/resultat.hpp"

namespace tarvane::raccords {

// The plugin's settings tree: {"endpoints": [feed], "pubkey": Base64 key, "windows":
// {"installMode": "passive"}}, made from the build settings.
const nlohmann::json& arbreMiseAJour();

// The settings the self-update plugin is made with (this build's feed, key and version).
cadriciel::Resultat<cadriciel::majauto::Reglages> reglagesMiseAJour();

}  // namespace tarvane::raccords
