// The chat input panel: creation, the text field and its length rule, the face board, the
// display types and the keyboard.
#include "roomchat/input/ChatInputPanel.h"

#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutBindings.h"
#include "roomchat/input/ChatTextRules.h"
#include "roomkit/GiftResources.h"
#include "roomkit/RoomStores.h"

namespace ui = platform::ui;

namespace {

constexpr ui::Color kFieldTextColor = ui::Color::rgb255(124, 124, 128);
constexpr double kFieldFontSize = 13;
constexpr double kFieldSideInset = 5;
// The bar picture's caps: 13 points at the left, 22 at the top.
constexpr ui::EdgeInsets kFieldBackgroundCaps{22, 13, 9, 13};

}  // namespace

// The observations hold a weak pointer to the panel, which needs an owning shared_ptr, so they
// start after make_shared and not in the constructor. A panel built without this call hears no
// keyboard, gift or contact changes and has no strip timer.
std::shared_ptr<ChatInputPanel> ChatInputPanel::make(RoomContextPtr context) {
  auto panel = std::make_shared<ChatInputPanel>(std::move(context));
  panel->observeRoom();
  return panel;
}

ChatInputPanel::ChatInputPanel(RoomContextPtr context)
    : QVChatViewController(kLayoutName), context_(std::move(context)) {}

// Stops what could still call back into the panel: the voice input, the text field and the strip's
// timer. Each is tested because it may never have been made.
ChatInputPanel::~ChatInputPanel() {
  if (voiceInputViewController_) voiceInputViewController_->cancelAll();
  if (growingTextView_) growingTextView_->setDelegate({});
  if (userListAlphaTimer_) userListAlphaTimer_->invalidate();
}

// Ties the layout's names to members and handlers. The table is built on the first call and shared
// by all panels, so it must hold nothing that belongs to one instance. The strings are lookup
// keys: renaming a member does not change them, and they must keep matching the layout.
const ui::LayoutBindings& ChatInputPanel::layoutBindings() const {
  using C = ChatInputPanel;
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<C>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("shadowTextField", &C::shadowTextField_)
          .outlet("viewInputBackground", &C::viewInputBackground_)
          .outlet("viewFaceBackground", &C::viewFaceBackground_)
          .outlet("contentHolderView", &C::contentHolderView_)
          .outlet("inputBackgroundView", &C::inputBackgroundView_)
          .outlet("giftBackGroundView", &C::giftBackGroundView_)
          .outlet("hideViewControl", &C::hideViewControl_)
          .outlet("buttonFace", &C::buttonFace_)
          .outlet("buttonSend", &C::buttonSend_)
          .outlet("buttonGift", &C::buttonGift_)
          .outlet("buttonChatSegment", &C::buttonChatSegment_)
          .outlet("userSelectButton", &C::userSelectButton_)
          .outlet("userNameLabel", &C::userNameLabel_)
          .outlet("userListBackgroundView", &C::userListBackgroundView_)
          .outlet("switchVoiceInputButton", &C::switchVoiceInputButton_)
          .outlet("voiceTextHolderView", &C::voiceTextHolderView_)
          .outlet("voiceTextView", &C::voiceTextView_)
          .action("onClickedFaceButton:", &C::onClickedFaceButton)
          .action("onClickedSendMessageButton:", &C::onClickedSendMessageButton)
          .action("onClickedShowGiftViewButton:", &C::onClickedShowGiftViewButton)
          .action("onClickedChatSegmentButton:", &C::onClickedChatSegmentButton)
          .action("onClickedUserTargetButton:", &C::onClickedUserTargetButton)
          .action("onSwitchVoiceInputButton:", &C::onSwitchVoiceInputButton)
          .action("onClickedToCloseVoiceInputHolderView:", &C::onClickedToCloseVoiceInputHolderView)
          .action("onClickedShadowTextField:", &C::onClickedShadowTextField)
          .action("onTapToHideChatPannel:", &C::onTapToHideChatPannel);
  return table;
}

// The panel's observations and the strip's timer live from its creation.
void ChatInputPanel::observeRoom() {
  // The panel owns the observers and the timer, so a strong pointer in their callbacks would form
  // a cycle and the panel would never be destroyed.
  const std::weak_ptr<ChatInputPanel> weak = self();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Without a context or a member store only this observation is left out; the others still start.
  if (context_ && context_->members) {
    observers_.push_back(context_->members->observeContactUserList(
        platform::bindWeak(weak, [](ChatInputPanel& p) { p.onContactUserListChanged(); })));
  }
  observers_.push_back(center.observe(kPackageGiftNumberChangedNotification, nullptr,
                                      platform::bindWeak(weak, [](ChatInputPanel& p, const platform::Notification&) {
                                        p.onPackageGiftNumberChanged();
                                      })));
  observers_.push_back(center.observe(ui::kKeyboardWillShowNotification, nullptr,
                                      platform::bindWeak(weak, [](ChatInputPanel& p, const ui::KeyboardChange& k) {
                                        p.keyboardWillShow(k.endFrame.height());
                                      })));
  // Clears the visible flag only. keyBoardheight_ keeps its value until switchDisplayType moves to
  // a type without the keyboard.
  observers_.push_back(center.observe(
      ui::kKeyboardDidHideNotification, nullptr,
      platform::bindWeak(weak, [](ChatInputPanel& p, const ui::KeyboardChange&) { p.isShowingKeyboard_ = false; })));
  observers_.push_back(center.observe(
      ui::kKeyboardWillChangeFrameNotification, nullptr,
      platform::bindWeak(weak, [](ChatInputPanel& p, const ui::KeyboardChange&) { p.isShouldBack_ = false; })));
  userListAlphaTimer_ = std::make_unique<ResumableTimer>(
      platform::seconds(kStripSeconds), platform::bindWeak(weak, [](ChatInputPanel& p) { p.onStripTimer(); }));
}

void ChatInputPanel::viewDidLoad() {
  QVChatViewController::viewDidLoad();
  // Taken out at the start; placeHideControlBehind puts it back when the panel opens for faces or
  // typing.
  if (hideViewControl_) hideViewControl_->removeFromSuperview();
  const auto& stores = RoomStores::shared();
  // One count decides whether the badge shows, another is the number put on it.
  if (stores.packageGifts && stores.packageGifts->getOnlyPackageGiftNum() > 0) {
    showPackageGiftBadge(stores.packageGifts->getToaleNumOfPackageGift());
  }
  // Must come before shadowTextField_ is brought to the front: the views added here land on top of
  // the bar's subviews and would otherwise cover it.
  makeTextField();
  loadUserSelectInfoWithRefreshMode(ReceiverRefresh::kPickAnew);
  if (viewInputBackground_ && shadowTextField_) viewInputBackground_->bringSubviewToFront(shadowTextField_.get());
  setVoiceTextViewAnimationWithVisiblily(false, false);
}

// Picks the receiver again at each appearance, since the choice made at load may be out of date by
// then.
void ChatInputPanel::viewWillAppear(bool animated) {
  QVChatViewController::viewWillAppear(animated);
  loadUserSelectInfoWithRefreshMode(ReceiverRefresh::kPickAnew);
}

// Without the bar view no field is made and growingTextView_ stays null, which is why the other
// methods test it before use.
void ChatInputPanel::makeTextField() {
  if (!viewInputBackground_) return;
  fieldBackground_ =
      std::make_shared<ui::ImageView>(ui::Rect{kTextFieldFrame.x() + kFieldBackgroundShift, kTextFieldFrame.y(),
                                               kFieldBackgroundWidth, kTextFieldFrame.height()});
  if (auto picture = ui::Image::named("live_chatInputBar_bgImage.png")) {
    // Only the middle of the picture stretches, so its corners keep their shape when the bar grows
    // to a second line.
    fieldBackground_->setImage(picture->resizable(kFieldBackgroundCaps, ui::ImageResizingMode::Stretch));
  }
  growingTextView_ = std::make_shared<ui::GrowingTextView>(kTextFieldFrame);
  growingTextView_->setContentInset(ui::EdgeInsets{0, kFieldSideInset, 0, kFieldSideInset});
  growingTextView_->setMinNumberOfLines(1);
  growingTextView_->setMaxNumberOfLines(2);
  growingTextView_->setFont(ui::Font::systemFont(kFieldFontSize));
  growingTextView_->setTextColor(kFieldTextColor);
  growingTextView_->setPlaceholder("输入文字...");
  growingTextView_->setScrollable(false);
  growingTextView_->setTextAlignment(ui::TextAlignment::Left);
  growingTextView_->setBackgroundColor(ui::Color::clear());
  growingTextView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  // Needs the panel to be owned by a shared_ptr already, which make() provides before the view
  // loads.
  growingTextView_->setDelegate(self());
  // Added before the field so that it lies beneath it; the field's own background is clear and
  // lets the picture show through.
  viewInputBackground_->addSubview(fieldBackground_);
  viewInputBackground_->addSubview(growingTextView_);
}

// One line while docked or in the voice bar, two while typing or choosing faces.
void ChatInputPanel::setFieldMaxLines(int lines) {
  if (growingTextView_) growingTextView_->setMaxNumberOfLines(lines);
}

// ---- Text field ------------------------------------------------------------------------------------

bool ChatInputPanel::growingTextViewShouldBeginEditing(ui::GrowingTextView& /*view*/) {
  // A tap on the field while the face board is open turns the panel over to typing. The flag is
  // cleared before the switch, because the switch may itself ask the field for focus and lead back
  // here; with the flag still set it would start again.
  if (!isShowingKeyboard_ && isShowingFaceboard_) {
    isShowingFaceboard_ = false;
    switchDisplayType(ChatPanelDisplay::kOpenedForTyping);
    if (buttonFace_) {
      buttonFace_->setBackgroundImage(ui::Image::named("live_facebtn_normal"), ui::ControlStateNormal);
      buttonFace_->setBackgroundImage(ui::Image::named("live_facebtn_highlight"), ui::ControlStateHighlighted);
    }
  }
  return true;
}

bool ChatInputPanel::growingTextViewShouldChangeTextInRange(ui::GrowingTextView& view, ui::Utf16Range range,
                                                            std::string_view replacement) {
  // Judged on the text as it stands before the edit, together with the range to be replaced and
  // its replacement.
  return chat_text::isEditAllowed(view.text(), range, replacement);
}

void ChatInputPanel::growingTextViewDidChange(ui::GrowingTextView& /*view*/) {
  // Any change of the text dismisses the open user list.
  if (isShowingUserPopList_) closeUserPopList(true);
}

bool ChatInputPanel::growingTextViewShouldReturn(ui::GrowingTextView& /*view*/) {
  // Return takes the same path as a tap on the send button, with that button as the sender.
  // Without the button nothing is sent.
  if (buttonSend_) onClickedSendMessageButton(*buttonSend_);
  return true;
}

// The bar grows upward: the holder's top moves by the change and the board stays under the bar.
void ChatInputPanel::growingTextViewWillChangeHeight(ui::GrowingTextView& view, double height) {
  // Negative when the field grows. From 30 to 46 points d is -16: the holder's top goes up by 16
  // and its height grows by 16, so its bottom edge stays put, and the bar and its row become 16
  // taller.
  const double d = view.frame().height() - height;
  if (d == 0 || !contentHolderView_ || !viewInputBackground_) return;
  auto holder = contentHolderView_->frame();
  contentHolderView_->setFrame(ui::Rect{holder.x(), holder.y() + d, holder.width(), holder.height() - d});
  auto bar = viewInputBackground_->frame();
  viewInputBackground_->setFrame(ui::Rect{bar.x(), bar.y(), bar.width(), bar.height() - d});
  if (inputBackgroundView_) {
    const auto row = inputBackgroundView_->frame();
    inputBackgroundView_->setFrame(ui::Rect{row.x(), row.y(), row.width(), row.height() - d});
  }
  // Read again after the bar was resized, so it is the new height. With a bar now 60 points high
  // and a field of 46, the top is 14 less the bottom margin, which keeps the gap under the text
  // constant.
  const double barHeight = viewInputBackground_->frame().height();
  const auto field = view.frame();
  const double fieldTop = barHeight - kFieldBottomMargin - height;
  // Only the field's top is set here and its height is left as it was, whereas the picture behind
  // takes the new height at once.
  view.setFrame(ui::Rect{field.x(), fieldTop, field.width(), field.height()});
  if (fieldBackground_) {
    const auto back = fieldBackground_->frame();
    fieldBackground_->setFrame(ui::Rect{back.x(), fieldTop, back.width(), height});
  }
  if (viewFaceBackground_) {
    const auto board = viewFaceBackground_->frame();
    viewFaceBackground_->setFrame(ui::Rect{board.x(), barHeight, board.width(), board.height()});
  }
}

// ---- Face board ------------------------------------------------------------------------------------

void ChatInputPanel::buildFaceBoardIfMissing() {
  // Built when first needed and then kept. It takes the bounds its holder has at that moment.
  if (faceBoard_ || !viewFaceBackground_) return;
  const std::weak_ptr<ChatInputPanel> weak = self();
  faceBoard_ = QVFaceBoard::make(viewFaceBackground_->bounds(), weak,
                                 platform::bindWeak(weak, [](ChatInputPanel& p) { p.onClickedDeleteFaceButton(); }));
  viewFaceBackground_->addSubview(faceBoard_);
}

void ChatInputPanel::onClickedFaceButton(ui::Control& /*sender*/) {
  // Set before the switch and read by growingTextViewShouldBeginEditing, which uses it to tell
  // that a tap on the field leaves the board.
  isShowingFaceboard_ = true;
  switchDisplayType(ChatPanelDisplay::kFaceBoard);
}

void ChatInputPanel::clickedFaceName(const std::string& faceName, const std::string& /*faceID*/) {
  if (!growingTextView_) return;
  // Faces live in the text as codes made from the name; the ID plays no part.
  growingTextView_->setText(chat_text::appendFaceCode(growingTextView_->text(), faceName));
}

void ChatInputPanel::onClickedDeleteFaceButton() {
  if (!growingTextView_) return;
  // What counts as one step back is left to chat_text, so that a face's code need not be deleted
  // letter by letter.
  growingTextView_->setText(chat_text::deleteBackwardFaceAware(growingTextView_->text()));
}

// ---- Display types -----------------------------------------------------------------------------------

void ChatInputPanel::placeHideControlBehind() {
  // Index 0 puts the control behind the other subviews, so it gets the taps that they do not take.
  // Its frame is set each time to follow the view's present size.
  if (hideViewControl_ && isViewLoaded()) {
    hideViewControl_->setFrame(view()->bounds());
    view()->insertSubviewAt(hideViewControl_, 0);
  }
}

void ChatInputPanel::switchDisplayType(ChatPanelDisplay type) {
  // Typing is let through even when it is the current type, because a keyboard that changes height
  // has to move the bar again.
  if (type == currentDisplayType_ && type != ChatPanelDisplay::kOpenedForTyping) return;
  const auto panel = view();
  const auto superview = panel->superview();
  // Without a parent view the panel's own height stands in for the parent's.
  const double superHeight = superview ? superview->bounds().height() : panel->frame().height();
  const double panelHeight = panel->frame().height();
  const double barHeight = viewInputBackground_ ? viewInputBackground_->frame().height() : 0;
  const double holderHeight = contentHolderView_ ? contentHolderView_->frame().height() : 0;
  auto dropFocus = [&] {
    if (growingTextView_ && growingTextView_->isFirstResponder()) growingTextView_->resignFirstResponder();
  };
  switch (type) {
    case ChatPanelDisplay::kOutOfSight:
      // Forgetting the height here and in the other types without a keyboard makes the next
      // opening for typing wait for a fresh keyboard frame.
      keyBoardheight_ = 0;
      if (hideViewControl_) hideViewControl_->removeFromSuperview();
      dropFocus();
      // The panel's top goes to the parent's bottom edge, so all of it lies below the visible
      // area.
      moveToDisplayType(type, superHeight, 0);
      return;
    case ChatPanelDisplay::kDocked:
    case ChatPanelDisplay::kVoiceBar:
      keyBoardheight_ = 0;
      if (hideViewControl_) hideViewControl_->removeFromSuperview();
      dropFocus();
      setFieldMaxLines(1);
      if (growingTextView_) growingTextView_->scrollToEnd();
      // Leaves just the bar in view: in a parent of 568 points with a bar of 44 the panel's top is
      // 524, and the rest hangs below the edge.
      moveToDisplayType(type, superHeight - barHeight, 0);
      return;
    case ChatPanelDisplay::kFaceBoard:
      keyBoardheight_ = 0;
      placeHideControlBehind();
      dropFocus();
      setFieldMaxLines(2);
      buildFaceBoardIfMissing();
      // Lines up the holder's bottom with the panel's: a panel of 568 and a holder of 260 put the
      // holder's top at 308, with bar and board both in view.
      moveToDisplayType(type, 0, panelHeight - holderHeight);
      return;
    case ChatPanelDisplay::kOpenedForTyping: {
      // Opening for typing takes two passes. With no height known, this one only asks for focus
      // and leaves the current type unchanged; keyboardWillShow then passes the height to
      // takeKeyboardFrame, which calls in again for the layout below.
      if (keyBoardheight_ <= 0) {
        // The keyboard's arrival completes the switch.
        needSwitchDisplayTypeToKeyboard_ = true;
        userShowKeyboardHimSelf_ = false;
        if (growingTextView_ && !growingTextView_->isFirstResponder()) growingTextView_->becomeFirstResponder();
        return;
      }
      // Has to be read before moveToDisplayType stores the new type. A repeat, such as a new
      // keyboard height, leaves the line limit alone.
      const bool repeat = currentDisplayType_ == ChatPanelDisplay::kOpenedForTyping;
      needSwitchDisplayTypeToKeyboard_ = false;
      userShowKeyboardHimSelf_ = false;
      if (growingTextView_ && !growingTextView_->isFirstResponder()) growingTextView_->becomeFirstResponder();
      placeHideControlBehind();
      if (!repeat) setFieldMaxLines(2);
      buildFaceBoardIfMissing();
      // Typing and the voice text exclude each other, so the voice side is closed first.
      if (isShowingVoiceText_) switchVoiceInputAndKeyboardInput(false);
      // Sets the bar directly on the keyboard: 568 - 44 - 216 gives a top of 308, and the bar ends
      // at 352, where the keyboard begins.
      moveToDisplayType(type, 0, panelHeight - barHeight - keyBoardheight_);
      return;
    }
    default:
      // Other types are only recorded; nothing is moved.
      currentDisplayType_ = type;
      return;
  }
}

// The panel view moves to its new top with the holder shifted back, so nothing moves on screen;
// then the holder slides to its place.
void ChatInputPanel::moveToDisplayType(ChatPanelDisplay type, double panelTop, double holderTop) {
  const auto panel = view();
  const auto frame = panel->frame();
  // Opening from a docked top of 524 to 0 gives a shift of 524. The holder goes from 0 to 524
  // inside the panel, so it appears at the same height, and then slides to its target, say 308.
  const double shift = frame.y() - panelTop;
  // Without this the jump of the two frames could itself be animated and the compensation would
  // become visible.
  ui::performWithoutAnimation([&] {
    panel->setFrame(ui::Rect{frame.x(), panelTop, frame.width(), frame.height()});
    if (contentHolderView_) {
      const auto holder = contentHolderView_->frame();
      contentHolderView_->setFrame(ui::Rect{holder.x(), holder.y() + shift, holder.width(), holder.height()});
    }
  });
  // Stored before the slide begins and even when there is no holder, so later calls compare with
  // the new type at once.
  currentDisplayType_ = type;
  if (!contentHolderView_) return;
  const auto holder = contentHolderView_;
  ui::AnimationParams params;
  params.name = "chatPannelMove";
  params.duration = kMoveSeconds;
  params.curve = ui::AnimationCurve::EaseOut;
  ui::animate(params, [&] {
    const auto f = holder->frame();
    holder->setFrame(ui::Rect{f.x(), holderTop, f.width(), f.height()});
  });
}

void ChatInputPanel::onTapToHideChatPannel(ui::Control& /*sender*/) {
  // The panel does not close itself; the delegate decides. Without one the tap has no effect.
  if (auto d = delegate()) d->chatPannelHideButtonDidSelected();
}

// ---- Keyboard ------------------------------------------------------------------------------------------

void ChatInputPanel::keyboardWillShow(double height) {
  // The notification comes for keyboards raised by other fields too, so the panel reacts only
  // while its own field has the focus.
  const bool focused = growingTextView_ && growingTextView_->isFirstResponder();
  if (focused && (needSwitchDisplayTypeToKeyboard_ || userShowKeyboardHimSelf_)) takeKeyboardFrame(height);
  // Must follow takeKeyboardFrame, because the switch made there clears this flag. Once set, a
  // later notice with another height is taken as well, though no switch is pending by then.
  userShowKeyboardHimSelf_ = true;
}

void ChatInputPanel::takeKeyboardFrame(double height) {
  if (growingTextView_ && growingTextView_->isFirstResponder()) {
    isShowingKeyboard_ = true;
    // Stored before the switch: with a height of 0 switchDisplayType would go back to waiting for
    // the keyboard instead of placing the bar.
    keyBoardheight_ = height;
    switchDisplayType(ChatPanelDisplay::kOpenedForTyping);
  }
  // Runs whether or not the field has the focus, so the user strip returns to full opacity either
  // way.
  setUserListBackgroundViewShowInAlpha(1.0F);
}

void ChatInputPanel::clearInputText() {
  if (growingTextView_) growingTextView_->setText("");
}

void ChatInputPanel::setShadowTextFieldHidden(bool hidden) {
  if (shadowTextField_) shadowTextField_->setHidden(hidden);
}

void ChatInputPanel::onClickedShadowTextField(ui::Control& /*sender*/) {
  // Passes the tap on and opens nothing itself; what follows is up to the delegate.
  if (auto d = delegate()) d->shadowTextFieldDidSelected();
}
