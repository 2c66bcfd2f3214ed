#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cadriciel::permissions {

// Whether a URL scope admits an address: both must be written in their one canonical form
// (`estCanonique`), and then they are the same address exactly when they are the same text.
// So every part (scheme, user, host, port, path, query, fragment) must match exactly, and no
// letter case, white space, dot segment, escaping or default port can make another address
// pass for an admitted one.
bool portee_admet(std::span<const std::string> admises, std::string_view adresse);

}  // namespace cadriciel::permissions
