/*
 * Fills a modal alert with a message label and buttons, and passes the base class's button and
 * dismissal hooks on to a weakly held delegate. A press reports the click, then takes the same
 * route as a dismissal from code: will-dismiss, the base's dismissal, and did-dismiss from the
 * didDismiss hook.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Label.h"

namespace platform::ui {

namespace {
const Font kButtonFont = Font::systemFont(17);
const Font kCancelFont = Font::boldSystemFont(17);
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : ModalAlertView(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  if (!message_.empty()) {
    auto label = std::make_shared<Label>();
    label->setFont(Font::systemFont(13));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setText(message_);
    const double width = kPanelWidth - 2 * kPadding;
    // The width is fixed by the panel, so only the height is taken from the measurement, with 1000
    // as the height on offer.
    label->setFrame({0, 0, width, label->sizeThatFits({width, 1000}).height});
    setBody(std::move(label));
  }
  if (cancelButtonTitle) cancelIndex_ = appendButton(*cancelButtonTitle, kCancelFont, kButtonBlue);
  for (const auto& t : otherButtonTitles) appendButton(t, kButtonFont, kButtonBlue);
}

int AlertView::addButtonWithTitle(const std::string& title) { return appendButton(title, kButtonFont, kButtonBlue); }

void AlertView::setCancelButtonIndex(int index) {
  // The old cancel button loses its bold font before the index is overwritten. An index with no
  // button, such as 5 in an alert of two, leaves the alert with none.
  if (cancelIndex_ >= 0) setButtonStyle(cancelIndex_, kButtonFont, kButtonBlue);
  cancelIndex_ = buttonAtIndex(index) ? index : -1;
  if (cancelIndex_ >= 0) setButtonStyle(cancelIndex_, kCancelFont, kButtonBlue);
}

void AlertView::buttonPressed(int index) {
  if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index);
  // If the delegate has already dismissed the alert during the click, this call returns at its
  // first check.
  dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
  if (!isVisible() || isDismissing()) return;
  if (auto d = delegate_.lock()) d->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
  dismissWithButtonIndex(buttonIndex, animated);
}

void AlertView::didDismiss(int buttonIndex) {
  if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
}

}  // namespace platform::ui
