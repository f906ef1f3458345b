/*
 * Builds and restyles one prize cell of the board. make() takes the frame from the prize, the
 * constructor creates the four parts and fills them, and make() then attaches them;
 * setGiftViewState() later swaps only the window and corner pictures, while the prize picture and
 * name stay as filled.
 */
#include "activities/lottery/SpinGiftView.h"

#include "foundation/KuvSkinManager.h"

namespace ui = platform::ui;

namespace {

ui::ImageRef cellPicture(const std::string& name) { return KuvSkinManager::sharedManager().imageNamed(name); }

// The parts' places inside a cell.
constexpr ui::Rect kGiftImageFrame{12, 19, 47, 33};
constexpr ui::Rect kCornerFrame{6, 8, 26, 28};
constexpr ui::Rect kNameFrame{15, 54, 42, 9};
constexpr double kNameFontSize = 7;

}  // namespace

// The constructor creates the parts but attaches none, so a cell shows them only when made here;
// the background goes in first and the name last.
std::shared_ptr<SpinGiftView> SpinGiftView::make(const LuckyDrawGiftItem& item) {
  const auto& f = item.prizeFrame;
  auto cell = std::make_shared<SpinGiftView>(ui::Rect{f.x, f.y, f.width, f.height}, item);
  cell->addSubview(cell->giftBgImageView_);
  cell->addSubview(cell->giftImageView_);
  cell->addSubview(cell->redDiamondImageView_);
  cell->addSubview(cell->giftNameLabel_);
  return cell;
}

SpinGiftView::SpinGiftView(const ui::Rect& frame, LuckyDrawGiftItem item)
    : View(frame),
      prizeItem_(std::move(item)),
      giftBgImageView_(std::make_shared<ui::ImageView>(ui::Rect{0, 0, frame.size.width, frame.size.height})),
      giftImageView_(std::make_shared<ui::ImageView>(kGiftImageFrame)),
      redDiamondImageView_(std::make_shared<ui::ImageView>(kCornerFrame)),
      giftNameLabel_(std::make_shared<ui::Label>(kNameFrame)) {
  giftBgImageView_->setImage(cellPicture(kNormalWindow));
  // Set once as the highlighted picture, so the won look needs only the highlight flag.
  giftBgImageView_->setHighlightedImage(cellPicture(kWonWindow));
  redDiamondImageView_->setImage(cellPicture(kNormalCorner));
  redDiamondImageView_->setHighlightedImage(cellPicture(kWonCorner));
  giftNameLabel_->setTextAlignment(ui::TextAlignment::Center);
  giftNameLabel_->setFont(ui::Font::boldSystemFont(kNameFontSize));
  giftNameLabel_->setBackgroundColor(ui::Color::clear());
  // Reads prizeItem_, since item was moved from in the initializer list.
  initBaseDataPrizeID(prizeItem_.imageName, prizeItem_.PrizeName, prizeItem_.isRedDiamondPrize);
}

void SpinGiftView::initBaseDataPrizeID(const std::string& imageName, const std::string& prizeName,
                                       bool isRedDiamondPrize) {
  giftImageView_->setImage(cellPicture(imageName));
  giftNameLabel_->setText(prizeName);
  redDiamondImageView_->setHidden(!isRedDiamondPrize);
}

void SpinGiftView::setGiftViewState(int32_t state) {
  switch (state) {
    case static_cast<int32_t>(Look::kNormal):
      // A grey cell had its plain pictures replaced, so they are set again; clearing the flag
      // alone would leave it grey.
      giftBgImageView_->setImage(cellPicture(kNormalWindow));
      redDiamondImageView_->setImage(cellPicture(kNormalCorner));
      giftBgImageView_->setHighlighted(false);
      redDiamondImageView_->setHighlighted(false);
      break;
    case static_cast<int32_t>(Look::kWon):
      giftBgImageView_->setHighlighted(true);
      redDiamondImageView_->setHighlighted(true);
      break;
    case static_cast<int32_t>(Look::kGrey):
      giftBgImageView_->setImage(cellPicture(kGreyWindow));
      redDiamondImageView_->setImage(cellPicture(kGreyCorner));
      giftBgImageView_->setHighlighted(false);
      redDiamondImageView_->setHighlighted(false);
      break;
    // Returns before look_ changes, so look() still names what is shown, and the cast below sees
    // only 1, 2 or 3.
    default:
      return;
  }
  look_ = static_cast<Look>(state);
}
