#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/Graphics.h"

// How far two pictures of the same pixel size are apart: drawn screens are compared with
// committed references within a tolerance, since text edges move a little with the font's
// rasterisation.
struct Difference {
  double meanAbs = 0;      // mean absolute channel difference, 0…255
  double farFraction = 0;  // share of pixels with a channel off by more than 64
};

inline Difference compare(const platform::ui::Image& a, const platform::ui::Image& b) {
  using platform::ui::Color;
  Difference d;
  long far = 0;
  double sum = 0;
  const int w = a.pixelWidth(), h = a.pixelHeight();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Color p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      const double diffs[] = {std::fabs(p.r * p.a - q.r * q.a), std::fabs(p.g * p.a - q.g * q.a),
                              std::fabs(p.b * p.a - q.b * q.a), std::fabs(p.a - q.a)};
      double worst = 0;
      for (double v : diffs) {
        sum += v * 255;
        worst = std::max(worst, v * 255);
      }
      if (worst > 64) ++far;
    }
  }
  d.meanAbs = sum / (4.0 * w * h);
  d.farFraction = double(far) / (double(w) * h);
  return d;
}

// Expects `picture` to match the committed reference within the tolerance of text edges.
// KUV_UPDATE_REFERENCE=1 draws the reference again (then look at it); a picture that misses is
// written to the temporary folder as `actualName` for a look.
inline void expectMatchesReference(const platform::ui::Image& picture, const std::filesystem::path& reference,
                                   const std::string& actualName) {
  if (std::getenv("KUV_UPDATE_REFERENCE")) {
    ASSERT_TRUE(picture.writePNG(reference));
  }
  auto expected = platform::ui::Image::fromFile(reference);
  ASSERT_TRUE(expected) << "missing " << reference;
  ASSERT_EQ(expected->pixelSize(), picture.pixelSize());
  const Difference d = compare(picture, *expected);
  if (d.meanAbs > 1.5 || d.farFraction > 0.01) {
    picture.writePNG(std::filesystem::temp_directory_path() / actualName);
  }
  EXPECT_LE(d.meanAbs, 1.5);
  EXPECT_LE(d.farFraction, 0.01);
}
