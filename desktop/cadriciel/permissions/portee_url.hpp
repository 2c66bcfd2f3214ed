#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cadriciel::permissions {

// Whether a URL scope admits an address. Both sides are parsed and compared part by part
// (scheme, user, host, port, path, query, fragment), all exactly; the address must also be
// written in its canonical form, so no letter case, white space, dot segment, escaping or
// default port can make another address pass for an admitted one.
bool portee_admet(std::span<const std::string> admises, std::string_view adresse);

}  // namespace cadriciel::permissions
