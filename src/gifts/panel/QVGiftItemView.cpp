/*
 * Builds one fixed-size cell of a gift grid and fills it from a gift. make() constructs the cell
 * and then its subviews, so loadGiftItem and the highlight calls can count on those views being
 * there. loadGiftItem keeps the gift and chooses between a price line and the package look with
 * count and end time. The highlight is independent of that: it is found by its tag among the
 * subviews, so no separate flag has to be kept in step.
 */
#include "gifts/panel/QVGiftItemView.h"

#include "roomkit/GiftResources.h"

namespace ui = platform::ui;

namespace {

constexpr ui::Rect kPictureFrame{15, 4, 40, 40};
constexpr ui::Rect kNameFrame{0, 46, 70, 15};
constexpr ui::Rect kPriceFrame{0, 61, 70, 14};
constexpr ui::Rect kRedPointFrame{50, 0, 20, 16};
constexpr ui::Color kNameColour = ui::Color::rgb255(60, 60, 64);
constexpr ui::Color kPriceColour = ui::Color::rgb255(232, 110, 40);
constexpr ui::Color kRedPointColour = ui::Color::rgb255(226, 60, 60);
constexpr ui::Color kHighlightColour = ui::Color::rgb255(255, 214, 150, 0.55);

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size, ui::Color colour) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::systemFont(size));
  label->setTextColor(colour);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setBackgroundColor(ui::Color::clear());
  return label;
}

}  // namespace

// Building is a second step because build() calls shared_from_this(), which needs a shared pointer
// that already owns the cell and so cannot work inside the constructor.
std::shared_ptr<QVGiftItemView> QVGiftItemView::make() {
  auto cell = std::make_shared<QVGiftItemView>();
  cell->build();
  return cell;
}

QVGiftItemView::QVGiftItemView() : ui::View(ui::Rect{0, 0, kSize.width, kSize.height}) {}

void QVGiftItemView::build() {
  setBackgroundColor(ui::Color::clear());
  avatarImageView_ = std::make_shared<AsyncImageView>(kPictureFrame);
  addSubview(avatarImageView_);
  giftNameLabel_ = makeLabel(kNameFrame, 11, kNameColour);
  addSubview(giftNameLabel_);
  giftPriceLabel_ = makeLabel(kPriceFrame, 9, kPriceColour);
  addSubview(giftPriceLabel_);
  redPoint_ = std::make_shared<ui::View>(kRedPointFrame);
  redPoint_->setBackgroundColor(kRedPointColour);
  // Half of the height of 16 is a radius of 8, which gives the 20 wide point fully round ends.
  redPoint_->setCornerRadius(kRedPointFrame.height() / 2);
  redPoint_->setHidden(true);
  numberLabel_ = makeLabel(ui::Rect{0, 0, kRedPointFrame.width(), kRedPointFrame.height()}, 9, ui::Color::white());
  redPoint_->addSubview(numberLabel_);
  addSubview(redPoint_);
  // Added last and as large as the cell, so it lies over the picture and the labels and a tap on
  // any of them reaches it.
  tapButton_ = ui::Button::withType(ui::ButtonType::Custom);
  tapButton_->setFrame(bounds());
  tapButton_->addTarget(std::static_pointer_cast<QVGiftItemView>(shared_from_this()),
                        "onGiftSelected:", &QVGiftItemView::onGiftSelected, ui::ControlEventTouchUpInside);
  addSubview(tapButton_);
}

void QVGiftItemView::loadGiftItem(const GiftItem& gift, const std::shared_ptr<PackageGiftManager>& packages) {
  giftItem_ = gift;
  if (gift.gift_Icon && !gift.gift_Icon->empty())
    avatarImageView_->loadImageByImageViewWithUrl(*gift.gift_Icon, true, true);
  giftNameLabel_->setText(gift.gift_Name.value_or(""));
  std::optional<GiftItem> representative;
  if (packages) representative = packages->getPackageGiftItem();
  // This can be true only when `packages` was given, so the branch below uses the manager without
  // checking it again.
  const bool packageLook = representative && representative->gift_Cname == gift.gift_Cname;
  redPoint_->setHidden(!packageLook);
  if (packageLook) {
    numberLabel_->setText(std::to_string(packages->getPackageNumWithItemID(gift.gift_goodId.value_or(""))));
    giftPriceLabel_->setText(gift.gift_EndTime.value_or(""));
  } else {
    giftPriceLabel_->setText(gift.gift_Price.value_or("") + "KuvKuv币");
  }
}

void QVGiftItemView::addHelightStatus() {
  if (viewWithTag(kHighlightTag)) return;
  auto highlight = std::make_shared<ui::ImageView>(ui::Image::named(kHighlightImage));
  highlight->setFrame(ui::Rect{0, 0, kHighlightSize.width, kHighlightSize.height});
  // Without its picture the highlight is a soft box, so a choice always shows.
  if (!highlight->image()) {
    highlight->setBackgroundColor(kHighlightColour);
    highlight->setCornerRadius(6);
  }
  const auto picture = avatarImageView_->center();
  // The picture's centre is (35, 24), so the highlight's is (35, 37). At 78 by 84 it spans -4 to
  // 74 across and -5 to 79 down, slightly past each side of the 70 by 78 cell.
  highlight->setCenter(ui::Point{picture.x, picture.y + kHighlightDrop});
  highlight->setTag(kHighlightTag);
  addSubview(highlight);
  // addSubview puts the highlight on top, where it would cover the picture and the tap button.
  sendSubviewToBack(highlight.get());
}

void QVGiftItemView::removeHelightStatus() {
  if (auto highlight = viewWithTag(kHighlightTag)) highlight->removeFromSuperview();
}

void QVGiftItemView::onGiftSelected(ui::Control& /*sender*/) {
  if (auto d = delegate_.lock()) d->giftItemViewTapped(*this);
}
