#pragma once

#include <cstdint>
#include <vector>

namespace cadriciel {

/// An image as 8-bit RGBA pixels, row after row, no padding.
struct Image {
  int largeur = 0;
  int hauteur = 0;
  std::vector<std::uint8_t> rgba;
};

}  // namespace cadriciel
