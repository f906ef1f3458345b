/*
 * Answers what the settings menu shows from one fixed table of sections and rows. Callers pass
 * visible positions; rowCount bounds them and tableRow maps them to table positions, so that
 * channel "0" can lack the update row without a second table. Nothing here changes after the table
 * is built.
 */
#include "account/settings/SettingsMenu.h"

#include <array>
#include <vector>

#include "foundation/CLocaleNumbers.h"

namespace {

constexpr int kMenuUpdateSection = 2;
constexpr double kMenuBytesPerMegabyte = 1024.0 * 1024.0;

const std::array<std::vector<SettingsRow>, SettingsMenu::kSectionCount>& table() {
  static const std::array<std::vector<SettingsRow>, SettingsMenu::kSectionCount> rows = {{
      {{"消息推送", SettingsDestination::kPushSettings}},
      {{"赞个好评，KuvKuv的妹子们感谢你哟~", SettingsDestination::kNone}, {"意见反馈", SettingsDestination::kFeedback}},
      {{"检查更新", SettingsDestination::kNone},
       {"服务条款", SettingsDestination::kTerms},
       {"关于我们", SettingsDestination::kAbout}},
  }};
  return rows;
}

// Channel "0" skips the update row, the first of its section.
int tableRow(int section, int row, bool channelZero) {
  // For channel "0", visible row 0 of section 2 is table row 1 (the terms) and visible row 1 is
  // table row 2.
  return section == kMenuUpdateSection && channelZero ? row + 1 : row;
}

}  // namespace

int SettingsMenu::rowCount(int section, bool channelZero) {
  if (section < 0 || section >= kSectionCount) return 0;
  const int count = static_cast<int>(table()[static_cast<size_t>(section)].size());
  return section == kMenuUpdateSection && channelZero ? count - 1 : count;
}

SettingsRow SettingsMenu::row(int section, int row, bool channelZero) {
  // rowCount gives 0 for an unknown section, so this one test guards both indexes below.
  if (row < 0 || row >= rowCount(section, channelZero)) return {"", SettingsDestination::kNone};
  return table()[static_cast<size_t>(section)][static_cast<size_t>(tableRow(section, row, channelZero))];
}

bool SettingsMenu::isReviewRow(int section, int row) { return section == 1 && row == 0; }

bool SettingsMenu::isUpdateRow(int section, int row, bool channelZero) {
  return section == kMenuUpdateSection && row == 0 && !channelZero;
}

// 1572864 bytes give 1.5 and "1.50M"; 5000 bytes round to "0.00" and give "0M".
std::string SettingsMenu::cacheSizeText(int64_t bytes) {
  // Written in the C locale whatever the user's, like the phone's "%.2f".
  const std::string number = clocale::fixed(static_cast<double>(bytes) / kMenuBytesPerMegabyte, 2);
  // "0.00" (a cache under 5 KiB) reads as zero: shown as "0M".
  return clocale::leadingDouble(number) == 0 ? "0M" : number + "M";
}
