#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// The grid of amount buttons that the amount screens share: three 88 × 44 buttons a row, rows
// 54 pt apart under a 10 pt margin, equal gaps, titles "<amount>元" and the button's tag the
// amount's whole value; the chosen button lies under a highlight picture (tag 11111).
namespace amountgrid {

inline constexpr int kHighlightTag = 11111;
inline constexpr double kButtonWidth = 88;
inline constexpr double kButtonHeight = 44;
inline constexpr double kRowPitch = 54;
inline constexpr double kTopMargin = 10;
inline constexpr int kPerRow = 3;

// Empties `container` and adds one button per amount, in order; the buttons are returned for
// the caller's targets. The top of the last row is left in `lastRowTop` (0 without amounts).
std::vector<std::shared_ptr<platform::ui::Button>> layOut(platform::ui::View& container,
                                                          const std::vector<std::string>& amounts, double& lastRowTop);
// The buttons `container` holds, in order.
std::vector<std::shared_ptr<platform::ui::Button>> buttonsOf(const platform::ui::View& container);
// The highlight laid over `button` and brought to the front (made on first need).
void placeHighlightOver(platform::ui::View& container, const platform::ui::Button& button);
std::shared_ptr<platform::ui::View> highlightOf(platform::ui::View& container);
// The foot view put at `y` (x 0, its own size) and centred; the container then ends at its bottom.
void placeFoot(platform::ui::View& container, const std::shared_ptr<platform::ui::View>& foot, double y);

}  // namespace amountgrid
