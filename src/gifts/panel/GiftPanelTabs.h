#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"

// The gift panel's tabs: one per catalogue category in catalogue order, less the first one that
// is "其它" by name or "6105" by id (only that one), and the package tab last when the package
// list is loaded and not empty. A tab carries its category id and title; the package tab's id is
// the package gifts' "99999". Pure rules.
struct GiftTab {
  std::string categoryId;
  std::string title;
  friend bool operator==(const GiftTab&, const GiftTab&) = default;
};

struct GiftPanelTabs {
  static constexpr char kHiddenCategoryName[] = "其它";
  static constexpr char kHiddenCategoryId[] = "6105";

  // `packageList`: the package gifts of the last answer (none when empty); `packageLoading`: a
  // package list request is out.
  [[nodiscard]] static std::vector<GiftTab> build(const std::vector<GiftItem>& categories,
                                                  const std::optional<std::vector<GiftItem>>& packageList,
                                                  bool packageLoading);
  // The tab the panel opens on: the last one when the package holds gifts, else none chosen.
  [[nodiscard]] static std::optional<std::size_t> openingTab(std::size_t tabCount, int64_t packageTotal);
};
