// What the build embeds from the web build and the icons (generated at build time).
#pragma once

#include "fichiers/table.hpp"

namespace tarvane::embarque {

extern const cadriciel::fichiers::Table TABLE;
extern const unsigned char ICONE_RGBA[32 * 32 * 4];

}  // namespace tarvane::embarque
