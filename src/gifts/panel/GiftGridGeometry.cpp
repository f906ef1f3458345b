/*
 * Places gifts on pages by integer division, with giftsPerPage() as the common divisor; a page of
 * zero cells gives zero pages, not a division by zero.
 */
#include "gifts/panel/GiftGridGeometry.h"

// With 8 gifts a page, 17 gifts need 17 / 8 = 2 full pages and one more for the remainder.
int64_t GiftGridGeometry::pageCount(std::size_t count) const {
  const auto page = giftsPerPage();
  if (page <= 0) return 0;
  const auto n = static_cast<int64_t>(count);
  return n / page + (n % page != 0 ? 1 : 0);
}

platform::ui::Size GiftGridGeometry::slot() const {
  if (perRow <= 0 || rows <= 0) return {};
  const auto w = static_cast<float>((width - kSideMargin) / static_cast<double>(perRow));
  const auto h = static_cast<float>((height - kBottomReserve) / static_cast<double>(rows));
  return platform::ui::Size{w, h};
}

int64_t GiftGridGeometry::pageOf(std::size_t index) const {
  const auto page = giftsPerPage();
  return page > 0 ? static_cast<int64_t>(index) / page : 0;
}

// For a 320 x 229 grid of 4 x 2 the slot is 78 x 100; gift 13 is on page 1, column 1, row 1, so
// its centre is (121, 160).
platform::ui::Point GiftGridGeometry::cellCentre(std::size_t index) const {
  if (perRow <= 0) return {};
  const auto s = slot();
  const auto i = static_cast<int64_t>(index);
  const int64_t onPage = i - giftsPerPage() * pageOf(index);
  const double x = s.width / 2 + s.width * static_cast<double>(i % perRow) + kLeftInset;
  const int64_t row = onPage / perRow;  // whole rows above the cell
  const double y = s.height / 2 + (s.height + kRowGap) * static_cast<double>(row) + kTopInset;
  return platform::ui::Point{x, y};
}
