#pragma once

#include <string_view>

namespace cadriciel::majauto {

// Compares two version texts the way the page does: one leading "v" dropped, parts split at
// "." or "-", each part read from its leading decimal digits (none: 0), a missing part 0.
// Negative when a is older than b, 0 when equal, positive when a is newer.
int comparer_versions(std::string_view a, std::string_view b);

}  // namespace cadriciel::majauto
