#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dataservice/ResponseItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/badges/KUVIdentificationView.h"

class AsyncImageView;

// The header of the amount screens: the current user's name, id, picture (round, white rim) and
// badge grid (tag 100, its background fitted to the grid's height). Views that are missing are
// left out. Main thread only.
struct RechargeUserHeader {
  static constexpr int kBadgeGridTag = 100;

  std::shared_ptr<platform::ui::Label> name;
  std::shared_ptr<platform::ui::Label> id;
  std::shared_ptr<AsyncImageView> icon;
  std::shared_ptr<platform::ui::View> badges;

  // Fills the views from the current user; the badge grid reports taps to `delegate`.
  void fill(const std::weak_ptr<KUVIdentificationViewDelegate>& delegate) const;
};

// The balance line of a balance answer: "<coins>枚"; none when the answer holds no balance.
std::optional<std::string> coinBalanceLine(const ResponsePtr& response);
