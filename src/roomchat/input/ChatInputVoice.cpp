// The chat input panel's voice input: the voice/keyboard switch, the hold-to-talk view over the
// text field, the recognised text above the bar and its send.
#include "platform/Analytics.h"
#include "platform/ui/Animation.h"
#include "roomchat/input/ChatInputPanel.h"

namespace ui = platform::ui;

namespace {

constexpr char kSwitchEvent[] = "InputTypeSwitchClick";
// The voice view slides in from the right edge to the field's place.
constexpr double kVoiceViewStartX = 320;

}  // namespace

// Drops a pending send before the toggle, so that text recognised earlier is not sent once the
// user has moved to the keyboard.
void ChatInputPanel::onSwitchVoiceInputButton(ui::Control& /*sender*/) {
  cancelSendVoiceInput();
  switchVoiceInputAndKeyboardInput(true);
}

// `switchDisplay`: the panel moves to the voice bar or the keyboard (not when the keyboard's own
// switch asks for text input).
void ChatInputPanel::switchVoiceInputAndKeyboardInput(bool switchDisplay) {
  // The flag flips first and everything below follows its new value: from false it becomes true,
  // the button gets the keyboard pictures (where the next press leads), the voice view slides in
  // and the display becomes kVoiceBar.
  isShowingVoiceText_ = !isShowingVoiceText_;
  const bool voice = isShowingVoiceText_;
  if (switchVoiceInputButton_) {
    switchVoiceInputButton_->setBackgroundImage(
        ui::Image::named(voice ? "live_openKeyboardBtn_normal" : "live_openVoiceInputBtn_normal"),
        ui::ControlStateNormal);
    switchVoiceInputButton_->setBackgroundImage(
        ui::Image::named(voice ? "live_openKeyboardBtn_highlight" : "live_openVoiceInputBtn_highlight"),
        ui::ControlStateHighlighted);
  }
  if (voice) {
    addVoiceInputView();
  } else {
    removeVoiceInputView();
  }
  platform::Analytics::shared().event(kSwitchEvent, {{"label", voice ? "切换语音按钮点击" : "切换输入按钮点击"}});
  if (switchDisplay) switchDisplayType(voice ? ChatPanelDisplay::kVoiceBar : ChatPanelDisplay::kOpenedForTyping);
}

void ChatInputPanel::addVoiceInputView() {
  if (!viewInputBackground_) return;
  // Made on first use and then kept, so later switches reuse the same controller and its
  // recogniser.
  if (!voiceInputViewController_) {
    voiceInputViewController_ = QVVoiceInputViewController::make();
    voiceInputViewController_->setDelegate(self());
    addChildViewController(voiceInputViewController_);
  }
  const auto voiceView = voiceInputViewController_->view();
  const auto size = voiceView->frame().size;
  // The start place is set without animation: a reused view still stands where the last slide left
  // it, and the new slide must begin at x = 320.
  ui::performWithoutAnimation([&] {
    voiceView->setFrame(ui::Rect{kVoiceViewStartX, kTextFieldFrame.y(), size.width, size.height});
  });
  viewInputBackground_->addSubview(voiceView);
  // The view just added lies above its siblings, so the shadow field has to be raised over it
  // again.
  if (shadowTextField_) viewInputBackground_->bringSubviewToFront(shadowTextField_.get());
  ui::animate(kVoiceSlideSeconds, [&] {
    voiceView->setFrame(ui::Rect{kTextFieldFrame.x(), kTextFieldFrame.y(), size.width, size.height});
  });
}

// cancelAll comes first: a send countdown left running would send the text with the voice view
// already gone. The controller itself stays for the next switch.
void ChatInputPanel::removeVoiceInputView() {
  if (!voiceInputViewController_) return;
  voiceInputViewController_->cancelAll();
  if (voiceInputViewController_->isViewLoaded()) voiceInputViewController_->view()->removeFromSuperview();
}

// Ends a pending send but not a recording: cancelSendText returns at once in the other states.
// cancelVoiceInput below ends both.
void ChatInputPanel::cancelSendVoiceInput() {
  setVoiceTextViewAnimationWithVisiblily(false, true);
  if (voiceInputViewController_) voiceInputViewController_->cancelSendText();
}

void ChatInputPanel::cancelVoiceInput() {
  setVoiceTextViewAnimationWithVisiblily(false, true);
  if (voiceInputViewController_) voiceInputViewController_->cancelAll();
}

void ChatInputPanel::onClickedToCloseVoiceInputHolderView(ui::Control& /*sender*/) {
  cancelSendVoiceInput();
  platform::Analytics::shared().event("useXunfei", {{"label", "手动取消"}});
}

// Shown: in front, its top at 0 (over the receiver strip); hidden: at the back, its top at its
// own height (under the input row).
void ChatInputPanel::setVoiceTextViewAnimationWithVisiblily(bool visible, bool animated) {
  if (!voiceTextHolderView_) return;
  const auto holder = voiceTextHolderView_;
  // The stacking changes at once, before the slide, so a hiding holder moves down behind its
  // siblings and a shown one moves up in front of them.
  if (auto parent = holder->superview()) {
    if (visible) {
      parent->bringSubviewToFront(holder.get());
    } else {
      parent->sendSubviewToBack(holder.get());
    }
  }
  const auto f = holder->frame();
  // Only the top changes: for a holder 44 high, shown means y = 0 and hidden means y = 44.
  auto place = [&] { holder->setFrame(ui::Rect{f.x(), visible ? 0 : f.height(), f.width(), f.height()}); };
  if (animated) {
    ui::animate(kVoiceTextSeconds, place);
  } else {
    place();
  }
}

// ---- The hold-to-talk input's reports ------------------------------------------------------------------

void ChatInputPanel::voiceCollectWillPrepareWithController() {
  if (auto d = delegate()) d->voiceCollectWillPrepareWithController();
}

void ChatInputPanel::voiceCollectWillCollectWithController(int64_t secondsLeft) {
  if (auto d = delegate()) d->voiceCollectWillCollectWithController(static_cast<int32_t>(secondsLeft));
}

void ChatInputPanel::voiceCollectWillAnalyzeWithController() {
  if (auto d = delegate()) d->voiceCollectWillAnalyzeWithController();
}

// The controller calls this with its send countdown already running. The text goes into the view
// before the view appears, and sendTextClickedWithController later reads it from there.
void ChatInputPanel::voiceAnalyzeFinishedWithResult(const std::string& text) {
  if (auto d = delegate()) d->voiceCollectEndWithController();
  if (voiceTextView_) voiceTextView_->setText(text);
  isFromVoice_ = true;
  setVoiceTextViewAnimationWithVisiblily(true, true);
}

void ChatInputPanel::voiceAnalyzeErrorWithController() {
  if (auto d = delegate()) {
    d->voiceCollectEndWithController();
    d->voiceAnalyzeErrorWithController();
  }
}

// Reached by a press on the send button and by the end of the countdown. The text comes from the
// view because the controller has emptied its own buffer by then; without a view, sendLine gets an
// empty string.
void ChatInputPanel::sendTextClickedWithController() {
  setVoiceTextViewAnimationWithVisiblily(false, true);
  sendLine(voiceTextView_ ? voiceTextView_->text() : std::string(), LineSource::kVoice);
}
