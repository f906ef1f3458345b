/*
 * Shows a modal alert panel loaded from a layout file and reports its buttons to a weakly held
 * delegate. create loads and checks the layout and has layOut stack title, message or text field,
 * and buttons by measured heights; show then puts the alert over the key window. A button press
 * tells the delegate, starts the shrinking animation and tells it again, and the end of that
 * animation leads to finishDismissal, which reports the dismissal and removes the view. Dismissing
 * from code skips the button calls. visible_ is true from show until hiding starts and decides
 * whether the back command is taken.
 */
#include "screens/CommandAlertView.h"

#include "platform/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SpringIn.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "screens/NoPasteTextField.h"
#include "screens/ScreenViewKinds.h"

namespace ui = platform::ui;

namespace {

constexpr char kCancelTitle[] = "取消";
constexpr char kConfirmTitle[] = "确定";
// Not set by this code as a title; panelLift compares against it when a caller has named the left
// button so.
constexpr char kRegisterTitle[] = "注册";
constexpr char kLineBreakTag[] = "<br/>";
// The appended line makes the measured message one line taller.
constexpr char kMessageTail[] = "\n ";
// Titles this long are left-aligned; messages this short are centred.
constexpr std::size_t kLongTitleLength = 16;
// The count includes the two units of kMessageTail, so a message is centred with up to 14 units of
// its own: 14 + 2 = 16 passes, 15 + 2 = 17 does not.
constexpr std::size_t kShortMessageLength = 16;
constexpr double kTitleFontSize = 15;
constexpr double kMessageFontSize = 14;
constexpr double kTitleTopWithMessage = 20;
constexpr double kTitleTopAlone = 22;
constexpr double kTitleToMessage = 8;
constexpr double kMessageToButtons = 12;
constexpr double kTitleToButtons = 22;
constexpr double kTitleToTextField = 10;
constexpr double kTextFieldToButtons = 12;
// How far the panel moves up on windows shorter than 568 pt.
constexpr double kLiftForCancel = 60;
constexpr double kLiftForRegister = 35;
constexpr double kLiftForOneButton = 45;
constexpr char kShakeKey[] = "commandAlertShake";
constexpr char kHideAnimationName[] = "commandAlertHide";

// Characters as the toolkit counts them (UTF-16 units): four-byte sequences count twice.
std::size_t textLength(const std::string& text) {
  std::size_t units = 0;
  for (const unsigned char c : text) {
    if ((c & 0xC0) != 0x80) units += (c >= 0xF0) ? 2 : 1;
  }
  return units;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement containing `from` is not
  // replaced again. `from` must not be empty, or the loop would find a match at every step and not
  // end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A missing part leaves the button as it is, so a caller can change the title alone or an image
// alone.
void setButtonParts(ui::Button& button, const std::optional<std::string>& title,
                    const std::optional<std::string>& normalImageName,
                    const std::optional<std::string>& highlightImageName) {
  if (title) button.setTitle(*title, ui::ControlStateNormal);
  if (normalImageName) button.setBackgroundImage(ui::Image::named(*normalImageName), ui::ControlStateNormal);
  if (highlightImageName) button.setBackgroundImage(ui::Image::named(*highlightImageName), ui::ControlStateHighlighted);
}

void setTop(ui::View& view, double y) {
  ui::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

void setTopAndHeight(ui::View& view, double y, double height) {
  ui::Rect frame = view.frame();
  frame.origin.y = y;
  frame.size.height = height;
  view.setFrame(frame);
}

}  // namespace

CommandAlertView::CommandAlertView(Key) {}

const ui::LayoutBindings& CommandAlertView::layoutBindings() {
  // Built once, on first use. The names must match those in the layout file; create checks
  // afterwards that the outlets it needs were filled.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<CommandAlertView>()
                                              .outlet("contentView", &CommandAlertView::contentView_)
                                              .outlet("BgImageView", &CommandAlertView::bgImageView_)
                                              .outlet("titleLabel", &CommandAlertView::titleLabel_)
                                              .outlet("messageLabel", &CommandAlertView::messageLabel_)
                                              .outlet("leftButton", &CommandAlertView::leftButton_)
                                              .outlet("rightButton", &CommandAlertView::rightButton_)
                                              .outlet("middleButton", &CommandAlertView::middleButton_)
                                              .outlet("textField", &CommandAlertView::textField_)
                                              .action("leftButtonOnClick:", &CommandAlertView::leftButtonOnClick)
                                              .action("rightButtonOnClick:", &CommandAlertView::rightButtonOnClick)
                                              .action("middleButtonOnClick:", &CommandAlertView::middleButtonOnClick);
  return table;
}

// Returns null, after logging the reason, when the layout fails to load or lacks a view the alert
// needs, so callers must test the result.
std::shared_ptr<CommandAlertView> CommandAlertView::create(const std::optional<std::string>& title,
                                                           const std::optional<std::string>& message,
                                                           std::weak_ptr<CommandAlertViewDelegate> delegate,
                                                           int32_t type) {
  registerScreenViewKinds();  // the layout names the text field's kind
  auto alert = std::make_shared<CommandAlertView>(Key{});
  ui::LayoutOwner owner;
  // The alert itself is the owner's view, and the outlets and actions of the table are connected
  // on it.
  owner.view = alert;
  const auto loaded = ui::LayoutLoader::load(kLayoutName, owner, layoutBindings());
  if (!loaded.ok()) {
    platform::Log::error("%s", loaded.error.c_str());
    return nullptr;
  }
  // layOut and the setters dereference these six without a test, so a layout lacking one is
  // refused here. The background picture may be absent; its uses are guarded.
  if (!alert->contentView_ || !alert->titleLabel_ || !alert->messageLabel_ || !alert->leftButton_ ||
      !alert->rightButton_ || !alert->middleButton_) {
    platform::Log::error("layout %s: the panel, a label or a button is missing", kLayoutName);
    return nullptr;
  }
  // The field is required only for the type that shows it; the other types work with a layout that
  // has none.
  if (!alert->textField_ && type == kTextInputType) {
    platform::Log::error("layout %s: the text field is missing", kLayoutName);
    return nullptr;
  }
  if (alert->textField_) alert->textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(alert));
  alert->delegate_ = std::move(delegate);
  alert->layOut(title, message, type);
  return alert;
}

// Gives the height of the text wrapped at kTextWidth. The labels are sized from it, so they need
// that same width in the layout.
float CommandAlertView::heightWithString(const std::string& text, const ui::Font& font) {
  return static_cast<float>(ui::measureBounding(text, font, kTextWidth).height);
}

void CommandAlertView::layOut(const std::optional<std::string>& title, const std::optional<std::string>& rawMessage,
                              int32_t type) {
  std::optional<std::string> message;
  // Line break tags become "\r\n" before measuring, so the height counts them as real lines. A
  // null message stays null and selects the layout without a message, whereas an empty one still
  // gets the tail and takes up space.
  if (rawMessage) message = replaceAll(*rawMessage, kLineBreakTag, "\r\n") + kMessageTail;
  const std::string titleText = title.value_or("");
  visible_ = false;
  bgViewEnabled_ = false;
  titleLabel_->setText(titleText);
  messageLabel_->setText(message.value_or(""));

  // With a message the title label keeps the font of the layout file, so that font has to agree
  // with the bold 15 pt measured here. Without one the regular font is also set on the label
  // further down.
  const ui::Font titleFont = message ? ui::Font::boldSystemFont(kTitleFontSize) : ui::Font::systemFont(kTitleFontSize);
  const double titleHeight = heightWithString(titleText, titleFont);
  const double messageHeight = message ? heightWithString(*message, ui::Font::systemFont(kMessageFontSize)) : 0;
  const double titleTop = message ? kTitleTopWithMessage : kTitleTopAlone;
  setTopAndHeight(*titleLabel_, titleTop, titleHeight);
  setTopAndHeight(*messageLabel_, titleTop + titleHeight + kTitleToMessage, messageHeight);
  // Shorter titles keep the alignment the layout file gives them.
  if (textLength(titleText) >= kLongTitleLength) titleLabel_->setTextAlignment(ui::TextAlignment::Left);
  if (message && textLength(*message) <= kShortMessageLength) {
    messageLabel_->setTextAlignment(ui::TextAlignment::Center);
  }

  const double buttonHeight = leftButton_->frame().height();
  // The card goes on below the buttons as far as they stand from its sides, so the buttons sit
  // inside the card instead of hanging from its lower edge.
  const double buttonsMargin = middleButton_->frame().x();
  double buttonsTop = 0;
  if (message) {
    // With a title 18 high and a message 34 high: 20 + 18 + 8 + 34 + 12 = 92.
    buttonsTop = titleTop + titleHeight + kTitleToMessage + messageHeight + kMessageToButtons;
  } else {
    titleLabel_->setFont(ui::Font::systemFont(kTitleFontSize));
    // With the same title and no message: 22 + 18 + 22 = 62. Buttons 40 high standing 10 from the
    // side then make the panel 62 + 40 + 10 = 112 high.
    buttonsTop = titleTop + titleHeight + kTitleToButtons;
  }
  double panelHeight = buttonsTop + buttonHeight + buttonsMargin;

  // Any other type gets the two-button form, the text input type included.
  if (type == kOneButtonType) {
    leftButton_->setHidden(true);
    rightButton_->setHidden(true);
    middleButton_->setTitle(kConfirmTitle, ui::ControlStateNormal);
    // Remembered so that panelLift can tell later whether the button still carries this title.
    // leftBtnStr_ stays unset in this form.
    middleBtnStr_ = middleButton_->title(ui::ControlStateNormal);
  } else {
    middleButton_->setHidden(true);
    leftButton_->setTitle(kCancelTitle, ui::ControlStateNormal);
    leftBtnStr_ = kCancelTitle;
    rightButton_->setTitle(kConfirmTitle, ui::ControlStateNormal);
  }
  if (type == kTextInputType) {
    // The field takes the place right under the title, and both values computed above are
    // replaced; the message height plays no part. A title 18 high at 22 puts a field 30 high at 50
    // and the buttons at 50 + 30 + 12 = 92.
    const double fieldTop = titleTop + titleHeight + kTitleToTextField;
    setTop(*textField_, fieldTop);
    textField_->setHidden(false);
    buttonsTop = fieldTop + textField_->frame().height() + kTextFieldToButtons;
    panelHeight = buttonsTop + buttonHeight + buttonsMargin;
  }

  ui::Rect panelBounds = contentView_->bounds();
  panelBounds.size.height = panelHeight;
  // The height is set before the centre, so the panel ends up centred at its final size. show sets
  // the centre again with the lift included.
  contentView_->setBounds(panelBounds);
  contentView_->setCenter(ui::Screen::main().bounds().center());

  if (bgImageView_) {
    if (const auto picture = bgImageView_->image()) {
      const ui::Size s = picture->size();
      // The caps leave a single row to stretch: a picture 40 high keeps 20 at the top and 19 at
      // the bottom, so its rounded ends are not distorted when the panel grows.
      bgImageView_->setImage(picture->resizable({s.height / 2, s.width / 2, s.height / 2 - 1, s.width / 2},
                                                ui::ImageResizingMode::Stretch));
    }
    bgImageView_->setFrame({0, 0, panelBounds.width(), panelHeight});
  }
  // Done last because the text input type moves the buttons. The hidden ones are moved too, which
  // does no harm.
  for (const auto& button : {leftButton_, rightButton_, middleButton_}) setTop(*button, buttonsTop);
}

void CommandAlertView::setLeftButtonTitle(const std::optional<std::string>& title,
                                          const std::optional<std::string>& normalImageName,
                                          const std::optional<std::string>& highlightImageName) {
  // Kept beside the button because panelLift chooses by this text; renaming the left button
  // therefore also changes how far the panel moves up on a short window.
  leftBtnStr_ = title;
  setButtonParts(*leftButton_, title, normalImageName, highlightImageName);
}

void CommandAlertView::setRightButtonTitle(const std::optional<std::string>& title,
                                           const std::optional<std::string>& normalImageName,
                                           const std::optional<std::string>& highlightImageName) {
  setButtonParts(*rightButton_, title, normalImageName, highlightImageName);
}

void CommandAlertView::setMiddleButtonTitle(const std::optional<std::string>& title,
                                            const std::optional<std::string>& normalImageName,
                                            const std::optional<std::string>& highlightImageName) {
  // middleBtnStr_ is left alone on purpose of the comparison in panelLift: after a change to
  // another title the two differ and the panel gets no lift.
  setButtonParts(*middleButton_, title, normalImageName, highlightImageName);
}

void CommandAlertView::setRightButtonTitleBold(bool bold) {
  // The size is carried over, but the face becomes the system font in either case.
  const double size = rightButton_->titleFont(ui::ControlStateNormal).pointSize();
  rightButton_->setTitleFont(bold ? ui::Font::boldSystemFont(size) : ui::Font::systemFont(size));
}

double CommandAlertView::panelLift() const {
  // An unset title compares unequal to both texts, so a one-button alert falls through to the
  // third test. A left button with another title, such as a caller's own wording, gives 0.
  if (leftBtnStr_ == kCancelTitle) return kLiftForCancel;
  if (leftBtnStr_ == kRegisterTitle) return kLiftForRegister;
  if (middleBtnStr_ && middleBtnStr_ == middleButton_->title(ui::ControlStateNormal)) return kLiftForOneButton;
  return 0;
}

void CommandAlertView::show() {
  visible_ = true;
  const auto window = ui::Application::shared().keyWindow();
  if (!window) return;
  // The alert covers the whole window; on a short window only the panel moves up.
  setFrame(window->bounds());
  // On a window and screen 480 high with 取消 on the left, the centre moves from 240 to 180. At
  // kTallWindowHeight or more the panel stays in the middle.
  const double lift = window->bounds().height() < kTallWindowHeight ? panelLift() : 0;
  const ui::Point screenCenter = ui::Screen::main().bounds().center();
  contentView_->setCenter({screenCenter.x, screenCenter.y - lift});
  window->addSubview(shared_from_this());  // on top of everything in the window

  // A hidden alert kept half scaled: shown again, it shakes in at full size.
  ui::springIn(*contentView_, kShakeSeconds, kShakeKey);
}

void CommandAlertView::startHideAnimation() {
  // Cleared at the start, not at the end, so a back command during the animation is no longer
  // taken by this alert.
  visible_ = false;
  const std::weak_ptr<CommandAlertView> weakSelf = std::static_pointer_cast<CommandAlertView>(shared_from_this());
  ui::AnimationParams hide;
  hide.name = kHideAnimationName;
  hide.duration = kHideSeconds;
  // The weak reference means the animation does not prolong the alert's life; if the alert is gone
  // by then, the delegate hears no dismissal.
  hide.completion = [weakSelf](bool) {
    if (const auto self = weakSelf.lock()) self->finishDismissal();
  };
  const auto panel = contentView_;
  ui::animate(hide, [&] { panel->setTransform(ui::AffineTransform::scale(kHiddenScale, kHiddenScale)); });
}

void CommandAlertView::finishDismissal() {
  // Kept alive through the delegate call and the removal.
  const auto self = shared_from_this();
  // The delegate is told while the alert is still in its window. Without a living delegate only
  // the removal happens.
  if (const auto delegate = delegate_.lock()) delegate->commandAlertDidDismissWithAlert(*this);
  removeFromSuperview();
}

// Which button was meant makes no difference here. Without animation the delegate call and the
// removal are done before this returns, so a caller can change screens right after.
void CommandAlertView::dismissWithClickedButtonIndex(int64_t /*index*/, bool animated) {
  if (animated) {
    startHideAnimation();
    return;
  }
  visible_ = false;
  finishDismissal();
}

void CommandAlertView::buttonPressed(int64_t index) {
  // Holds the alert through the delegate calls, which may release the last other reference to it.
  const auto self = shared_from_this();
  // The first call comes before hiding starts, with visible_ still true; the second comes after,
  // with visible_ false. The delegate is locked afresh for each because it may go away during the
  // first.
  if (const auto delegate = delegate_.lock()) delegate->commandAlertView(*this, index);
  startHideAnimation();
  if (const auto delegate = delegate_.lock()) delegate->commandAlert(*this, index);
}

bool CommandAlertView::handleBack() {
  // Once hiding has begun the command is refused, so it can reach whatever lies below.
  if (!visible_) return false;
  // Back counts as a press of the only button in the one-button form and of the left button
  // otherwise, so the delegate gets the same calls as for a tap.
  if (middleButton_ && !middleButton_->isHidden() && middleButton_->superview()) {
    middleButtonOnClick();
  } else {
    leftButtonOnClick();
  }
  return true;
}

void CommandAlertView::leftButtonOnClick() { buttonPressed(kLeftButtonIndex); }
void CommandAlertView::rightButtonOnClick() { buttonPressed(kRightButtonIndex); }
void CommandAlertView::middleButtonOnClick() { buttonPressed(kMiddleButtonIndex); }

std::string CommandAlertView::stringOfTextFieldText() const { return textField_ ? textField_->text() : std::string(); }

bool CommandAlertView::textFieldShouldBeginEditing(ui::TextField& /*field*/) {
  if (textField_) textField_->setBorderColor();
  return true;
}

void CommandAlertView::touchesBegan(const ui::TouchSet& touches, const ui::Event& /*event*/) {
  // layOut switches bgViewEnabled_ off, so touches on the background do nothing unless it is
  // turned on afterwards. A dismissal from here sends no button calls, only the final dismissal.
  if (!bgViewEnabled_ || touches.empty()) return;
  const auto touched = touches.front()->view();
  if (touched && touched->frame() != contentView_->frame()) startHideAnimation();
}
