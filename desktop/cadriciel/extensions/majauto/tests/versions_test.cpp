/*
 * Checks the sign that `comparer_versions` gives for pairs of versions, each compared in both
 * directions.
 */
#include "majauto/versions.hpp"

#include <gtest/gtest.h>

namespace cadriciel::majauto {
namespace {

TEST(ComparerVersions, FollowsThePagesRules) {
  // Numbers compare as numbers, so 0.7.10 is above 0.7.9, even with twenty digits, more than 64
  // bits hold. A missing part counts as 0, and one leading "v" is ignored, but not "vv" or "V".
  const struct {
    const char* a;
    const char* b;
    int signe;
  } cas[] = {
      {"0.7.5", "0.7.5", 0},
      {"0.7.6", "0.7.5", 1},
      {"0.7.4", "0.7.5", -1},
      {"0.7.10", "0.7.9", 1},
      {"0.8", "0.7.5", 1},
      {"1.0.0", "0.7.5", 1},
      {"v0.7.6", "0.7.5", 1},
      {"v1.0.0", "0.7.5", 1},
      {"v0.7.5", "0.7.5", 0},
      {"vv1.0.0", "0.7.5", -1},
      {"V1.0.0", "0.7.5", -1},
      {"0.7.5-rc1", "0.7.5", 0},
      {"0.7.5.0", "0.7.5", 0},
      {"0.7.5.1", "0.7.5", 1},
      {"0.7", "0.7.5", -1},
      {"0.7.6-beta", "0.7.5", 1},
      {"0.7.x", "0.7.0", 0},
      {"0.7.6x", "0.7.6", 0},
      {"0.07.5", "0.7.5", 0},
      {"", "0.0.0", 0},
      {"abc", "0.7.5", -1},
      {"0.7.5-2", "0.7.5-1", 1},
      {"0.7.5", "0.7.5-1", -1},
      {"10.0.0", "9.99.99", 1},
      {"0.7.99999999999999999999", "0.7.99999999999999999998", 1},
  };
  for (const auto& c : cas) {
    // The result is reduced to -1, 0 or 1, because its size is no part of what is checked.
    const int r = comparer_versions(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.signe) << c.a << " vs " << c.b;
    const int inverse = comparer_versions(c.b, c.a);
    EXPECT_EQ((inverse > 0) - (inverse < 0), -c.signe) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace cadriciel::majauto
