#pragma once

#include <memory>
#include <string>

#include "dataservice/LuckyDrawGiftItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// One prize cell of the prize board: its background window, the prize's picture, the
// red-diamond corner (only for a prize reserved for red-diamond users) and the prize's name.
// Three looks: normal, won (highlighted window and corner) and grey. Main thread only.
class SpinGiftView : public platform::ui::View {
 public:
  enum class Look : int32_t { kNormal = 1, kWon = 2, kGrey = 3 };
  static constexpr char kNormalWindow[] = "prize_normal_window";
  static constexpr char kWonWindow[] = "prize_win_window";
  static constexpr char kGreyWindow[] = "prize_gray_window";
  static constexpr char kNormalCorner[] = "prize_blue_corner";
  static constexpr char kWonCorner[] = "prize_red_corner";
  static constexpr char kGreyCorner[] = "prize_gray_corner";

  // A cell at the prize's place on the board, filled from the prize.
  static std::shared_ptr<SpinGiftView> make(const LuckyDrawGiftItem& item);
  SpinGiftView(const platform::ui::Rect& frame, LuckyDrawGiftItem item);
  std::string className() const override { return "SpinGiftView"; }

  // Any other value than the three looks changes nothing (the board's code 1, 2, 3).
  void setGiftViewState(int32_t state);
  void setLook(Look look) { setGiftViewState(static_cast<int32_t>(look)); }
  [[nodiscard]] Look look() const { return look_; }
  [[nodiscard]] const LuckyDrawGiftItem& currentItem() const { return prizeItem_; }
  void setPoint(platform::ui::Point centre) { setCenter(centre); }

  [[nodiscard]] const std::shared_ptr<platform::ui::ImageView>& giftBgImageView() const { return giftBgImageView_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::ImageView>& redDiamondImageView() const {
    return redDiamondImageView_;
  }
  [[nodiscard]] const std::shared_ptr<platform::ui::Label>& giftNameLabel() const { return giftNameLabel_; }

 private:
  void initBaseDataPrizeID(const std::string& imageName, const std::string& prizeName, bool isRedDiamondPrize);

  LuckyDrawGiftItem prizeItem_;
  Look look_ = Look::kNormal;
  std::shared_ptr<platform::ui::ImageView> giftBgImageView_;
  std::shared_ptr<platform::ui::ImageView> giftImageView_;
  std::shared_ptr<platform::ui::ImageView> redDiamondImageView_;
  std::shared_ptr<platform::ui::Label> giftNameLabel_;
};
