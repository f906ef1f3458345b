#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/Graphics.h"

// Where the cells of a gift grid go: pages of `perRow` × `rows` gifts side by side, each page as
// large as the grid. A slot is (width − 8) / perRow wide and (height − 29) / rows high (single
// precision, as the pages are drawn); a cell is centred in its slot, 4 points in from the left
// and 6 down from the top, with 4 points between rows. Pure arithmetic.
struct GiftGridGeometry {
  static constexpr double kSideMargin = 8;
  static constexpr double kBottomReserve = 29;
  static constexpr double kLeftInset = 4;
  static constexpr double kTopInset = 6;
  static constexpr double kRowGap = 4;

  double width = 0;
  double height = 0;
  int64_t perRow = 4;
  int64_t rows = 2;

  [[nodiscard]] int64_t giftsPerPage() const { return perRow * rows; }
  // Whole pages for `count` gifts: count / page, one more for a partial page.
  [[nodiscard]] int64_t pageCount(std::size_t count) const;
  [[nodiscard]] platform::ui::Size slot() const;
  // The centre of gift `index` on its own page.
  [[nodiscard]] platform::ui::Point cellCentre(std::size_t index) const;
  // The page that shows gift `index`.
  [[nodiscard]] int64_t pageOf(std::size_t index) const;
};
