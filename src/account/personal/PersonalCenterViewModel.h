#pragma once

#include <cstddef>
#include <string>

#include "roomkit/Observable.h"

// The personal centre's state as the screen draws it: the login state, the lottery entrance's
// switch and daily badge, and the menu that follows from them. The screen sets the fields from
// the session and the lottery manager and redraws what changed through their observers.
// Main thread only.
struct PersonalCenterViewModel {
  // One menu row: its title, the screen it opens (by class name) and its icon.
  struct MenuRow {
    const char* title;
    const char* screen;
    const char* icon;
  };
  static constexpr char kLotteryScreen[] = "DrawForPrizeViewController";
  static constexpr char kAttentionScreen[] = "AttentionViewController";
  static constexpr char kSettingsScreen[] = "SystemSettingsViewController";
  // The whole menu; the lottery row (first) shows only while its entrance is open.
  static constexpr MenuRow kMenu[] = {
      {"疯狂抽奖", kLotteryScreen, "personal_luckyDraw_icon.png"},
      {"我关注的", kAttentionScreen, "personal_collection_icon.png"},
      {"系统设置", kSettingsScreen, "personal_setting_icon.png"},
  };

  // The screen's own copy of the login state.
  Observable<bool> isLogin{false};
  // The personal centre's lottery switch and the lottery's daily badge.
  Observable<bool> lotteryOpen{false};
  Observable<bool> lotteryBadge{false};

  // Rows shown: the whole menu while the lottery entrance is open, else without its row.
  [[nodiscard]] int rowCount() const;
  // The menu entry drawn on displayed row `row` (in range).
  [[nodiscard]] const MenuRow& rowAt(int row) const;
  // Whether displayed row `row` carries the "hot" mark: the lottery row while its badge is due.
  [[nodiscard]] bool showsHotMark(int row) const;
  // Whether opening `row` needs a logged-in user (the follows).
  [[nodiscard]] bool needsLogin(int row) const;

  // The balance line: "KuvKuv币  <coins> 枚".
  [[nodiscard]] static std::string wealthText(const std::string& coins);
  // The coin picture's x: just left of the balance text centred on 160, 5 pt apart.
  [[nodiscard]] static double coinImageX(double textWidth, double coinWidth);
};
