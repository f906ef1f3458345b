#pragma once

#include <cstdint>
#include <memory>

#include "dataservice/LuckyStarItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TableViewCell.h"

// One row of the lottery's lists (layout "DrawForPrizeTableViewCell"): the winner's red-diamond
// level picture, name, the coin picture and the row's text; or the lucky stars' forecast row
// ("(未送出-幸运之星尚余%d席)"). Main thread only.
class DrawForPrizeTableViewCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "DrawForPrizeTableViewCell";
  static constexpr char kIdentifier[] = "DrawForPrizeTableViewCell";
  static constexpr double kRowHeight = 44;
  // Type 1 hides the coin picture (the win broadcast).
  static constexpr int32_t kWithoutCoin = 1;

  static std::shared_ptr<DrawForPrizeTableViewCell> make();
  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void showMessageWithItem(const LuckyStarItem& item, int32_t type);
  void setForecastNumberOfLuckyStar(int64_t seatsLeft);

  std::shared_ptr<platform::ui::ImageView> redDiamondImg;
  std::shared_ptr<platform::ui::Label> userNameLabel;
  std::shared_ptr<platform::ui::ImageView> coinImg;
  std::shared_ptr<platform::ui::Label> messageLabel;
  std::shared_ptr<platform::ui::Label> msgHeaderLabel;
  std::shared_ptr<platform::ui::Label> forecastLabel;
};
