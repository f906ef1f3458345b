#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/LuckyDrawGiftItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/View.h"

// Told when the win view closes (the lottery screen gives drag-back back). Held weakly.
class WinPrizeViewDelegate {
 public:
  virtual ~WinPrizeViewDelegate() = default;
  virtual void winPrizeAnimateFinish() = 0;
};

// The win view over the lottery screen (layout "WinPrizeView"): a big, middle or little layout by
// the prize's level, the prize's picture and name, the red-diamond mark, the car tip for the
// prizes of the board's cells 10 to 12, and a shine turning behind it until the view closes.
// Main thread only.
class WinPrizeView : public platform::ui::View {
 public:
  static constexpr char kLayoutName[] = "WinPrizeView";
  static constexpr char kRotationKey[] = "Rotate_Anim";
  static constexpr double kRotationSeconds = 2.0;
  // The board cells whose prizes carry the car tip.
  static constexpr size_t kFirstCarCell = 10;
  static constexpr size_t kCarCells = 3;
  // Where the close button sits for the big, middle and little layouts.
  static constexpr double kBigCloseY = 352;
  static constexpr double kMiddleCloseY = 348;
  static constexpr double kLittleCloseY = 285;

  static std::shared_ptr<WinPrizeView> loadFromLayout();
  WinPrizeView();
  std::string className() const override { return "WinPrizeView"; }
  static const platform::ui::LayoutBindings& layoutBindings();

  void setDelegate(std::weak_ptr<WinPrizeViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Keeps the cells at positions 10 to 12 (as many as the list has).
  void setCarArrayWith(const std::vector<LuckyDrawGiftItem>& cells);
  void showWinTipsWithItem(const LuckyDrawGiftItem& item);
  void closeBtnClick();

  std::shared_ptr<platform::ui::ImageView> bigPrizeBG;
  std::shared_ptr<platform::ui::ImageView> middlePrizeBG;
  std::shared_ptr<platform::ui::ImageView> littlePrizeBG;
  std::shared_ptr<platform::ui::ImageView> shingLight;
  std::shared_ptr<platform::ui::Label> prizeForeground;
  std::shared_ptr<platform::ui::Label> prizeForegroundBig;
  std::shared_ptr<platform::ui::ImageView> prize;
  std::shared_ptr<platform::ui::Label> prizeAmount;
  std::shared_ptr<platform::ui::Label> littlePrizeAmount;
  std::shared_ptr<platform::ui::Button> closeAnimateBtn;
  std::shared_ptr<platform::ui::Label> carTipsLab;
  std::shared_ptr<platform::ui::ImageView> redDiamondCorner;

 private:
  void closeAction(platform::ui::Control& sender);

  std::weak_ptr<WinPrizeViewDelegate> delegate_;
  std::vector<LuckyDrawGiftItem> carArr_;
};
