// The gift panel's count: the count sheet's buttons, the typed count and the keyboard's mask.
#include "gifts/panel/GiftPanelViewController.h"
#include "platform/ui/Animation.h"

namespace ui = platform::ui;

namespace {

constexpr ui::Color kMaskColour{0.953, 0.953, 0.953, 1};
constexpr double kMaskWidth = 320;

}  // namespace

// Changes the count and its label together; without a label the count is still kept.
void GiftPanelViewController::setCount(int64_t count) {
  selectedPresentGiftNumber_ = count;
  if (selectGiftNumberLabel_) selectGiftNumberLabel_->setText(GiftCounts::title(count));
}

void GiftPanelViewController::onSwitchNumberSelectPannel(ui::Control& /*sender*/) {
  // Taps are ignored while the sheet slides, so a slide is not reversed halfway.
  if (isAnimation_) return;
  // While a count is being typed, the same button ends the typing and closes the sheet instead of
  // toggling it.
  if (isInputingGiftNumber_) {
    inputGiftNumberResignFirstResponder();
    return;
  }
  const bool opening = !numberSelectPannelIsShow_;
  moveCountSheet(opening);
  // Opening replays the click on the remembered button to restore its selection and count.
  // numberSelectPannelIsShow_ must still be false here: the click calls closeCountSheet(), which
  // would otherwise close the sheet that is just opening. If the remembered button is the one for
  // typing, the replay opens the text field again.
  if (opening) {
    if (auto button = std::dynamic_pointer_cast<ui::Control>(numberSelectView_->viewWithTag(buttonStatusNumber_))) {
      onNumberSelectButtonClick(*button);
    }
  }
  numberSelectPannelIsShow_ = opening;
  refreshCountButtonImages();
}

void GiftPanelViewController::onNumberSelectButtonClick(ui::Control& sender) {
  const int tag = sender.tag();
  // One button at a time stays selected: the old one is cleared before buttonStatusNumber_ moves
  // to the new tag.
  if (tag != buttonStatusNumber_) {
    if (auto old = std::dynamic_pointer_cast<ui::Control>(numberSelectView_->viewWithTag(buttonStatusNumber_))) {
      old->setSelected(false);
    }
  }
  buttonStatusNumber_ = tag;
  sender.setSelected(true);
  // A tag with a fixed count sets that count and closes the sheet; the typing tag leaves the sheet
  // open and brings up the keyboard.
  if (const auto button = GiftCounts::buttonWithTag(tag)) {
    setCount(button->count);
    loadSendButtonEnableStatus();
    closeCountSheet();
    return;
  }
  if (tag == GiftCounts::kTypedTag && hiddenTextField_) {
    hiddenTextField_->setText("");
    // Set before the field takes focus, because keyboardWillShow() ignores the keyboard unless
    // this flag is on.
    isInputingGiftNumber_ = true;
    hiddenTextField_->setHidden(false);
    hiddenTextField_->becomeFirstResponder();
  }
}

void GiftPanelViewController::onTypedCountChanged() {
  if (!isInputingGiftNumber_ || !hiddenTextField_ || !hiddenTextField_->isEditing()) return;
  // The count is worked out again from the whole text after each edit, with the service's maximum
  // passed in.
  setCount(GiftCounts::typedCount(hiddenTextField_->text(), services_->maxTypedCount()));
}

// Returns whether there was typing to end. The flag is cleared before focus is given up, so a
// nested call returns false at once.
bool GiftPanelViewController::inputGiftNumberResignFirstResponder() {
  if (!isInputingGiftNumber_) return false;
  isInputingGiftNumber_ = false;
  if (hiddenTextField_) hiddenTextField_->resignFirstResponder();
  closeCountSheet();
  loadSendButtonEnableStatus();
  return true;
}

void GiftPanelViewController::closeCountSheet() {
  if (!numberSelectPannelIsShow_) return;
  moveCountSheet(false);
  numberSelectPannelIsShow_ = false;
  refreshCountButtonImages();
}

void GiftPanelViewController::moveCountSheet(bool open) {
  if (!isViewLoaded()) return;
  const auto bar = userSelectView_->frame();
  // Puts the open sheet's bottom edge at the content height less the bar height, whatever
  // kCountSheetOpenY is: content 300 high and a bar of 40 give 260. The closed sheet takes the
  // bar's own place and lies behind it.
  const double openHeight = contentView_->frame().height() - bar.height() + (-kCountSheetOpenY);
  const auto sheet = numberSelectView_;
  const std::weak_ptr<GiftPanelViewController> weak = self();
  isAnimation_ = true;
  ui::animate(
      kCountSheetSeconds,
      [&] {
        sheet->setFrame(open ? ui::Rect{0, kCountSheetOpenY, bar.width(), openHeight}
                             : ui::Rect{0, bar.y(), bar.width(), bar.height()});
      },
      [weak](bool /*finished*/) {
        // The completion holds the panel weakly, so a panel that goes during the slide is not
        // touched.
        if (auto p = weak.lock()) p->isAnimation_ = false;
      });
  // The order sets the stacking: the sheet goes up first and the bar after it, so the sheet slides
  // out from under the bar, and the wealth view ends on top.
  if (open) contentView_->bringSubviewToFront(numberSelectView_.get());
  contentView_->bringSubviewToFront(userSelectView_.get());
  contentView_->bringSubviewToFront(wealthContentView_.get());
}

void GiftPanelViewController::refreshCountButtonImages() {
  if (!numberSelectView_) return;
  for (const auto& b : GiftCounts::kButtons) {
    auto button = std::dynamic_pointer_cast<ui::Button>(numberSelectView_->viewWithTag(b.tag));
    if (!button) continue;
    // Image set 1 in the normal state, for example, gives "live_countselectbtn_1_normal.png".
    const auto name = [&](const char* state) {
      return ui::Image::named("live_countselectbtn_" + std::to_string(b.imageSet) + "_" + state + ".png");
    };
    button->setBackgroundImage(name("normal"), ui::ControlStateNormal);
    button->setBackgroundImage(name("highlight"), ui::ControlStateHighlighted);
    button->setBackgroundImage(name("selected"), ui::ControlStateSelected);
  }
}

void GiftPanelViewController::keyboardWillShow(const ui::Rect& beginFrame) {
  if (!isInputingGiftNumber_ || !isViewLoaded()) return;
  const auto root = view();
  auto mask = root->viewWithTag(kMaskTag);
  const double top = userSelectView_->frame().height();
  const double keyboardTop = root->convertPointFrom(beginFrame.origin, nullptr).y;
  // The mask fills the gap between the bar's height and the keyboard's top: 40 and 300 give a
  // height of 260. The lower limit of 0 prevents a negative height when the keyboard starts higher
  // than that.
  const ui::Rect frame{0, top, kMaskWidth, std::max(0.0, keyboardTop - top)};
  // The mask is found again by its tag, so a repeated keyboard notice resizes the existing one and
  // does not stack a second.
  if (!mask) {
    mask = std::make_shared<ui::View>(frame);
    mask->setTag(kMaskTag);
    mask->setBackgroundColor(kMaskColour);
    mask->setAlpha(0);
    root->insertSubviewBelow(mask, contentView_.get());
  }
  mask->setFrame(frame);
  ui::animate(kMaskFadeSeconds, [&] { mask->setAlpha(1); });
}

void GiftPanelViewController::keyboardWillHide() {
  if (!isViewLoaded()) return;
  auto mask = view()->viewWithTag(kMaskTag);
  if (!mask) return;
  // The mask is removed only when the fade has ended; the completion's copy of the pointer keeps
  // it alive until then.
  ui::animate(
      kMaskFadeSeconds, [&] { mask->setAlpha(0); }, [mask](bool /*finished*/) { mask->removeFromSuperview(); });
}
