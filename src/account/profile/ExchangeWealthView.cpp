/*
 * Builds the exchange panel from its layout and passes on what the user does with it, without
 * judging the amount. The factory creates the object first, lets the loader fill its outlets, and
 * then hooks the text field and both buttons to it. Button taps travel to the delegate if it is
 * still alive and are dropped otherwise. Each edit of the amount is put to profilerules before the
 * field takes it.
 */
#include "account/profile/ExchangeWealthView.h"

#include "account/profile/ProfileRules.h"
#include "platform/Log.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/LayoutLoader.h"

namespace ui = platform::ui;

namespace {
const ui::LayoutBindings& panelBindings() {
  using V = ExchangeWealthView;
  // Built on the first load and shared by later panels. The strings are the names the layout uses,
  // so renaming an outlet means changing both sides.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<V>()
                                              .outlet("bgImageView", &V::bgImageView)
                                              .outlet("exchangeTextField", &V::exchangeTextField)
                                              .outlet("totalCurrencyNumber", &V::totalCurrencyNumber)
                                              .outlet("cancelExchangeBtn", &V::cancelExchangeBtn)
                                              .outlet("ensureExchangeBtn", &V::ensureExchangeBtn);
  return table;
}
}  // namespace

std::shared_ptr<ExchangeWealthView> ExchangeWealthView::showeExchangeWealthViewWithXib() {
  auto panel = std::make_shared<ExchangeWealthView>(Key{});
  ui::LayoutOwner owner;
  owner.view = panel;
  // The panel exists before the load because the table's member pointers are filled on this very
  // object. The outlets may be read only after this call.
  const auto loaded = ui::LayoutLoader::load(kLayoutName, owner, panelBindings());
  if (!loaded.ok()) {
    platform::Log::error("%s", loaded.error.c_str());
    return nullptr;
  }
  // The background stretches from its middle.
  if (panel->bgImageView && panel->bgImageView->image()) {
    const auto image = panel->bgImageView->image();
    // A 60 by 40 image gives h = 20 and w = 30, so the insets are 20, 30, 19, 30; the 19 leaves
    // one row of height to stretch.
    const double h = image->size().height / 2;
    const double w = image->size().width / 2;
    panel->bgImageView->setImage(image->resizable({h, w, h - 1, w}, ui::ImageResizingMode::Stretch));
  }
  if (panel->exchangeTextField) {
    panel->exchangeTextField->setKeyboardType(ui::KeyboardType::DecimalPad);
    panel->exchangeTextField->setDelegate(panel);
  }
  if (panel->ensureExchangeBtn) {
    panel->ensureExchangeBtn->addTarget(
        panel, "onClickExchangeKuvCoins:", [](ExchangeWealthView& v, ui::Control&) { v.onClickExchangeKuvCoins(); },
        ui::ControlEventTouchUpInside);
  }
  if (panel->cancelExchangeBtn) {
    panel->cancelExchangeBtn->addTarget(
        panel, "onClickCancelExchangeKuvCoins:",
        [](ExchangeWealthView& v, ui::Control&) { v.onClickCancelExchangeKuvCoins(); }, ui::ControlEventTouchUpInside);
  }
  return panel;
}

void ExchangeWealthView::setKuvCurrencyTotalNumber(const std::string& text) {
  if (totalCurrencyNumber) totalCurrencyNumber->setText(text);
}

// Hands over the raw text. A missing field sends "", which the dialog turns into 0 and its host
// then refuses.
void ExchangeWealthView::onClickExchangeKuvCoins() {
  if (const auto d = delegate_.lock())
    d->exchangeKuvCoinswithTextFieldNumber(exchangeTextField ? exchangeTextField->text() : "");
}

void ExchangeWealthView::onClickCancelExchangeKuvCoins() {
  if (const auto d = delegate_.lock()) d->cancelExchangeKuvCoins();
}

// field.text() is still the text before the edit, which is what the filter expects together with
// the range to be replaced.
bool ExchangeWealthView::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::Utf16Range range,
                                                                std::string_view replacement) {
  return profilerules::acceptsAmountChange(field.text(), range.location, range.length, replacement);
}

bool ExchangeWealthView::textFieldShouldReturn(ui::TextField& field) {
  // The return key only puts the keyboard away.
  field.resignFirstResponder();
  return false;
}
