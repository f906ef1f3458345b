/*
 * Turns the lottery switch and badge into the visible menu, and formats and places the balance
 * line.
 */
#include "account/personal/PersonalCenterViewModel.h"

#include <iterator>
#include <string_view>

namespace {
constexpr double kPersonalCentreBalanceX = 160;
constexpr double kPersonalCentreCoinGap = 5;
}  // namespace

int PersonalCenterViewModel::rowCount() const {
  const int all = static_cast<int>(std::size(kMenu));
  return lotteryOpen.get() ? all : all - 1;
}

const PersonalCenterViewModel::MenuRow& PersonalCenterViewModel::rowAt(int row) const {
  // With the entrance closed, displayed row 0 reads kMenu[1] and row 1 reads kMenu[2]; nothing
  // here checks the range, so callers stay below rowCount().
  return kMenu[static_cast<size_t>(lotteryOpen.get() ? row : row + 1)];
}

bool PersonalCenterViewModel::showsHotMark(int row) const {
  return std::string_view(rowAt(row).screen) == kLotteryScreen && lotteryBadge.get();
}

bool PersonalCenterViewModel::needsLogin(int row) const {
  return std::string_view(rowAt(row).screen) == kAttentionScreen;
}

std::string PersonalCenterViewModel::wealthText(const std::string& coins) { return "KuvKuv币  " + coins + " 枚"; }

double PersonalCenterViewModel::coinImageX(double textWidth, double coinWidth) {
  // A text 100 wide with a coin 20 wide gives 160 - 50 - 5 - 20 = 85.
  return kPersonalCentreBalanceX - textWidth / 2 - kPersonalCentreCoinGap - coinWidth;
}
