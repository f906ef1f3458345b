/*
 * Shows the win view for one drawn prize. loadFromLayout() creates the view and lets the layout
 * fill its parts through layoutBindings(); setCarArrayWith() must supply the board's cells before
 * showWinTipsWithItem(), which picks the layout and starts the shine. The close button leads
 * through closeAction() to closeBtnClick(), which tells the delegate and takes the view down.
 */
#include "activities/lottery/WinPrizeView.h"

#include <cmath>
#include <numbers>

#include "dataservice/JsonReading.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutLoader.h"

namespace ui = platform::ui;

namespace {

void showIf(const std::shared_ptr<ui::View>& view, bool shown) {
  if (view) view->setHidden(!shown);
}

}  // namespace

std::shared_ptr<WinPrizeView> WinPrizeView::loadFromLayout() {
  auto view = std::make_shared<WinPrizeView>();
  const auto loaded = ui::LayoutLoader::load(kLayoutName, view);
  // A failed load is logged and gives a null pointer, so callers must check before use.
  if (!loaded.ok()) {
    platform::Log::error("%s", loaded.error.c_str());
    return nullptr;
  }
  return view;
}

WinPrizeView::WinPrizeView() : View(ui::Rect{0, 0, 320, 568}) {}

const ui::LayoutBindings& WinPrizeView::layoutBindings() {
  using W = WinPrizeView;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<W>()
                                              .outlet("bigPrizeBG", &W::bigPrizeBG)
                                              .outlet("middlePrizeBG", &W::middlePrizeBG)
                                              .outlet("littlePrizeBG", &W::littlePrizeBG)
                                              .outlet("shingLight", &W::shingLight)
                                              .outlet("prizeForeground", &W::prizeForeground)
                                              .outlet("prizeForegroundBig", &W::prizeForegroundBig)
                                              .outlet("prize", &W::prize)
                                              .outlet("prizeAmount", &W::prizeAmount)
                                              .outlet("littlePrizeAmount", &W::littlePrizeAmount)
                                              .outlet("closeAnimateBtn", &W::closeAnimateBtn)
                                              .outlet("carTipsLab", &W::carTipsLab)
                                              .outlet("redDiamondCorner", &W::redDiamondCorner)
                                              .action("closeBtnClick:", &W::closeAction);
  return table;
}

void WinPrizeView::setCarArrayWith(const std::vector<LuckyDrawGiftItem>& cells) {
  carArr_.clear();
  // A list of 12 cells keeps positions 10 and 11; one of 10 or fewer keeps none, and the car tip
  // then stays hidden.
  for (size_t i = kFirstCarCell; i < cells.size() && i < kFirstCarCell + kCarCells; ++i) carArr_.push_back(cells[i]);
}

void WinPrizeView::showWinTipsWithItem(const LuckyDrawGiftItem& item) {
  // Ids are compared as numbers, not as text.
  const int64_t prizeId = JsonReading::integerOfText(item.lotterypPrizeID);
  bool car = false;
  for (const auto& cell : carArr_) car = car || JsonReading::integerOfText(cell.lotterypPrizeID) == prizeId;
  showIf(carTipsLab, car);
  showIf(redDiamondCorner, item.isRedDiamondPrize);

  const int64_t level = JsonReading::integerOfText(item.prizeLevel);
  // Level 2 is big and 1 is middle; any other value falls to little, which shares its picture and
  // name parts with middle.
  const bool big = level == 2;
  const bool middle = level == 1;
  showIf(bigPrizeBG, big);
  showIf(middlePrizeBG, middle);
  showIf(littlePrizeBG, !big && !middle);
  showIf(prizeAmount, big);
  showIf(prizeForegroundBig, big);
  showIf(prize, !big);
  showIf(littlePrizeAmount, !big);
  showIf(prizeForeground, !big);
  if (closeAnimateBtn) {
    auto frame = closeAnimateBtn->frame();
    frame.origin.y = big ? kBigCloseY : middle ? kMiddleCloseY : kLittleCloseY;
    closeAnimateBtn->setFrame(frame);
  }
  // The big layout hides this picture, so it is not loaded.
  if (prize && !big) prize->setImage(KuvSkinManager::sharedManager().imageNamed(item.imageName));
  if (prizeAmount) prizeAmount->setText(item.PrizeName);
  if (littlePrizeAmount) littlePrizeAmount->setText(item.PrizeName);

  if (shingLight) {
    auto turn = std::make_shared<ui::BasicAnimation>(ui::keypath::kTransformRotation);
    turn->fromValue = 0.0;
    // Half a turn in 2 s, then again from 0 without swinging back; it repeats until
    // closeBtnClick() removes it by its key.
    turn->toValue = static_cast<double>(std::numbers::pi_v<float>);
    turn->duration = kRotationSeconds;
    turn->autoreverses = false;
    turn->repeatCount = INFINITY;
    shingLight->addAnimation(turn, kRotationKey);
  }
}

void WinPrizeView::closeAction(ui::Control& /*sender*/) { closeBtnClick(); }

void WinPrizeView::closeBtnClick() {
  // The delegate is held weakly, so it may be gone; the view closes all the same. The removal
  // comes last because the superview may hold the final reference to this view.
  if (auto d = delegate_.lock()) d->winPrizeAnimateFinish();
  if (shingLight) shingLight->removeAnimation(kRotationKey);
  removeFromSuperview();
}
