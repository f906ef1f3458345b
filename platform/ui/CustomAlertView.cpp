/*
 * Builds an alert from a title, a content view and buttons, and routes taps to their handlers.
 * Button indexes count the cancel button, while added_ does not, so lookups subtract one when
 * hasCancel_ is set. style_ is a private copy of the defaults; it is kept so that later buttons
 * get the current fonts and colours.
 */
#include "platform/ui/CustomAlertView.h"

namespace platform::ui {

CustomAlertView::Appearance& CustomAlertView::defaultAppearance() {
  static Appearance appearance;
  return appearance;
}

CustomAlertView::CustomAlertView(std::string title, std::shared_ptr<View> contentView,
                                 std::optional<std::string> cancelButtonTitle,
                                 std::weak_ptr<CustomAlertViewDelegate> delegate)
    : ModalAlertView(std::move(title)),
      content_(std::move(contentView)),
      delegate_(std::move(delegate)),
      style_(defaultAppearance()) {
  setTitleFont(style_.titleFont);
  setTitleColor(style_.titleColor);
  setBody(content_);
  // Appended before any other button, which is what makes its index 0.
  if (cancelButtonTitle) {
    hasCancel_ = true;
    appendButton(*cancelButtonTitle, style_.cancelButtonFont, style_.cancelButtonColor);
  }
}

int CustomAlertView::addButton(const std::string& title, int type, Handler handler) {
  added_.push_back({type, std::move(handler)});
  return appendButton(title, style_.buttonFont, style_.buttonColor);
}

// With a cancel button, index 2 reads added_[1]. The cancel button and indexes out of range answer
// -1.
int CustomAlertView::buttonTypeAtIndex(int index) const {
  const int i = index - (hasCancel_ ? 1 : 0);
  return i >= 0 && i < int(added_.size()) ? added_[std::size_t(i)].type : -1;
}

void CustomAlertView::setCancelButtonFont(const Font& font) {
  style_.cancelButtonFont = font;
  if (hasCancel_) setButtonStyle(0, style_.cancelButtonFont, style_.cancelButtonColor);
}

void CustomAlertView::setCancelButtonColor(Color color) {
  style_.cancelButtonColor = color;
  if (hasCancel_) setButtonStyle(0, style_.cancelButtonFont, style_.cancelButtonColor);
}

void CustomAlertView::setButtonFont(const Font& font) {
  style_.buttonFont = font;
  // Starts after the cancel button, which has its own font and colour.
  for (int i = hasCancel_ ? 1 : 0; i < numberOfButtons(); ++i) setButtonStyle(i, style_.buttonFont, style_.buttonColor);
}

void CustomAlertView::setButtonColor(Color color) {
  style_.buttonColor = color;
  for (int i = hasCancel_ ? 1 : 0; i < numberOfButtons(); ++i) setButtonStyle(i, style_.buttonFont, style_.buttonColor);
}

void CustomAlertView::buttonPressed(int index) {
  // Without a cancel button this compares with -1, so index 0 goes on to the first added button.
  if (index == cancelButtonIndex()) {
    dismissWithButtonIndex(index, true);
    return;
  }
  const int i = index - (hasCancel_ ? 1 : 0);
  if (i < 0 || i >= int(added_.size())) return;
  const Handler handler = added_[std::size_t(i)].handler;  // a copy: the handler may add buttons
  if (handler) handler(*this);
}

void CustomAlertView::didDismiss(int) {
  if (auto d = delegate_.lock()) d->customAlertViewDidDismiss(*this);
}

}  // namespace platform::ui
