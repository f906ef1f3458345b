#pragma once

#include <cstdint>
#include <string>

// The settings menu's rows and the text of the cache's size. Pure rules; any thread.
enum class SettingsDestination { kNone, kPushSettings, kFeedback, kTerms, kAbout };

struct SettingsRow {
  const char* title;
  SettingsDestination destination;  // kNone: the row opens no screen of its own
};

class SettingsMenu {
 public:
  static constexpr int kSectionCount = 3;
  static constexpr double kRowHeight = 44;

  // Packages of channel "0" have no update row: the last section then starts with the terms.
  static int rowCount(int section, bool channelZero);
  // The row shown at (section, row); a row outside the menu is {"", kNone}.
  static SettingsRow row(int section, int row, bool channelZero);
  static bool isReviewRow(int section, int row);
  static bool isUpdateRow(int section, int row, bool channelZero);

  // The cache's size in megabytes with two decimals ("%.2fM"), or "0M" when that reads 0.
  static std::string cacheSizeText(int64_t bytes);
};
