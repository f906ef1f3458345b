/*
 * Carries the exchange panel between the keyboard and the host screen. The factory stores the
 * balance and subscribes to the keyboard; viewDidLoad later creates the panel and fills it from
 * that stored balance. The panel reports taps here as text, and the dialog passes them to its host
 * as a whole number. It doesn't close itself: the host does that.
 */
#include "account/profile/ExchangeWealthViewController.h"

#include "account/profile/ProfileRules.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"

namespace ui = platform::ui;

std::shared_ptr<ExchangeWealthViewController> ExchangeWealthViewController::initWithCurrency(
    const std::string& currency, int32_t totleCount) {
  auto dialog = std::make_shared<ExchangeWealthViewController>();
  dialog->currency_ = currency;
  dialog->totleCount_ = totleCount;
  // The notification center keeps these callbacks, so they hold the dialog weakly; a strong
  // pointer would keep it alive after its host let it go.
  const std::weak_ptr<ExchangeWealthViewController> weak = dialog;
  auto& center = platform::NotificationCenter::defaultCenter();
  dialog->keyboardShow_ = center.observe(ui::kKeyboardWillShowNotification, nullptr, [weak](const ui::KeyboardChange&) {
    if (const auto d = weak.lock()) d->keyboardWillShow();
  });
  dialog->keyboardHide_ = center.observe(ui::kKeyboardWillHideNotification, nullptr, [weak](const ui::KeyboardChange&) {
    if (const auto d = weak.lock()) d->keyboardWillHide();
  });
  return dialog;
}

void ExchangeWealthViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  panel_ = ExchangeWealthView::showeExchangeWealthViewWithXib();
  // Without a panel the dialog stays empty, and the keyboard handlers return early for the same
  // reason.
  if (!panel_) return;
  const ui::Rect bounds = view()->bounds();
  panel_->setCenter({bounds.width() / 2, bounds.height() / 2 + kPanelLowering});
  panel_->setDelegate(std::static_pointer_cast<ExchangeWealthViewController>(shared_from_this()));
  panel_->setKuvCurrencyTotalNumber(std::to_string(totleCount_));
  view()->addSubview(panel_);
}

void ExchangeWealthViewController::viewDidUnload() {
  panel_ = nullptr;
  BaseUIViewController::viewDidUnload();
}

void ExchangeWealthViewController::keyboardWillShow() {
  if (!panel_ || !isViewLoaded()) return;
  ui::Rect frame = panel_->frame();
  // Centres the panel in the height left above the keyboard: in a 480 high view a 200 high panel
  // gets y = (480 - 200 - 216) / 2 = 32. The x position is kept.
  frame.origin.y = (view()->bounds().height() - frame.height() - kKeyboardHeight) / 2;
  const auto panel = panel_;
  ui::animate(kMoveSeconds, [panel, frame] { panel->setFrame(frame); });
}

void ExchangeWealthViewController::keyboardWillHide() {
  if (!panel_ || !isViewLoaded()) return;
  const ui::Rect bounds = view()->bounds();
  const ui::Point centre{bounds.width() / 2, bounds.height() / 2};
  const auto panel = panel_;
  ui::animate(kMoveSeconds, [panel, centre] { panel->setCenter(centre); });
}

void ExchangeWealthViewController::exchangeKuvCoinswithTextFieldNumber(const std::string& text) {
  // count_ is set before the host is called, so count() already agrees with the number passed.
  count_ = profilerules::wholeAmount(text);
  if (const auto host = delegate_.lock()) host->exchangeWealthViewController(*this, count_);
}

void ExchangeWealthViewController::cancelExchangeKuvCoins() {
  if (const auto host = delegate_.lock()) host->dismissExchangeWealthViewController(*this);
}
