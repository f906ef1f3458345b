/*
 * Turns the catalogue's categories and the package list into the ordered tabs and picks the tab to
 * open on, keeping nothing between calls.
 */
#include "gifts/panel/GiftPanelTabs.h"

std::vector<GiftTab> GiftPanelTabs::build(const std::vector<GiftItem>& categories,
                                          const std::optional<std::vector<GiftItem>>& packageList,
                                          bool packageLoading) {
  std::vector<GiftTab> tabs;
  bool removed = false;
  for (const auto& category : categories) {
    // Category ids 1, 6105, 2, 6105 give tabs 1, 2, 6105, because later matches pass once removed
    // is set.
    if (!removed && (category.gift_Cname == kHiddenCategoryName || category.gift_Cid == kHiddenCategoryId)) {
      removed = true;
      continue;
    }
    tabs.push_back({category.gift_Cid.value_or(""), category.gift_Cname.value_or("")});
  }
  if (!packageLoading && packageList && !packageList->empty()) {
    const auto& first = packageList->front();
    tabs.push_back({first.gift_Cid.value_or(GiftItem::kPackageCategoryId), first.gift_Cname.value_or("")});
  }
  return tabs;
}

std::optional<std::size_t> GiftPanelTabs::openingTab(std::size_t tabCount, int64_t packageTotal) {
  // Five tabs and a package total of 3 give index 4; a total of 0 gives none.
  if (tabCount == 0 || packageTotal <= 0) return std::nullopt;
  return tabCount - 1;
}
