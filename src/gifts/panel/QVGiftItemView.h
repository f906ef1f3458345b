#pragma once

#include <memory>
#include <string>

#include "dataservice/GiftItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/AsyncImageView.h"

class PackageGiftManager;
class QVGiftItemView;

// Told of a tap on a cell. Held weakly.
class QVGiftItemViewDelegate {
 public:
  virtual ~QVGiftItemViewDelegate() = default;
  virtual void giftItemViewTapped(QVGiftItemView& cell) = 0;
};

// One cell of a gift grid: the gift's picture, name and price, or for a package gift its count
// (over a red point) and end time in place of the price. A tap goes to the delegate; the
// highlight is a picture (tag 161) behind the rest. Main thread only.
class QVGiftItemView : public platform::ui::View {
 public:
  static constexpr platform::ui::Size kSize{70, 78};
  static constexpr int kHighlightTag = 161;
  static constexpr platform::ui::Size kHighlightSize{78, 84};
  static constexpr double kHighlightDrop = 13;
  static constexpr char kHighlightImage[] = "live_gift_item_hlight@2x";

  static std::shared_ptr<QVGiftItemView> make();
  QVGiftItemView();
  std::string className() const override { return "QVGiftItemView"; }

  // Shows the gift; `packages` tells whether it is a package gift and its count.
  void loadGiftItem(const GiftItem& gift, const std::shared_ptr<PackageGiftManager>& packages);
  void addHelightStatus();
  void removeHelightStatus();
  [[nodiscard]] bool isHighlighted() { return viewWithTag(kHighlightTag) != nullptr; }
  void setDelegate(std::weak_ptr<QVGiftItemViewDelegate> delegate) { delegate_ = std::move(delegate); }

  [[nodiscard]] const GiftItem& giftItem() const { return giftItem_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::Label>& giftNameLabel() const { return giftNameLabel_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::Label>& giftPriceLabel() const { return giftPriceLabel_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::Label>& numberLabel() const { return numberLabel_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::View>& redPoint() const { return redPoint_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::Button>& tapButton() const { return tapButton_; }

  // The cell's action.
  void onGiftSelected(platform::ui::Control& sender);

 private:
  void build();

  GiftItem giftItem_;
  std::shared_ptr<AsyncImageView> avatarImageView_;
  std::shared_ptr<platform::ui::Label> giftNameLabel_;
  std::shared_ptr<platform::ui::Label> giftPriceLabel_;
  std::shared_ptr<platform::ui::View> redPoint_;
  std::shared_ptr<platform::ui::Label> numberLabel_;
  std::shared_ptr<platform::ui::Button> tapButton_;
  std::weak_ptr<QVGiftItemViewDelegate> delegate_;
};
