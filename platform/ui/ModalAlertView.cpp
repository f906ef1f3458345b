/*
 * Builds, lays out and fades an alert that lives in an overlay window. Showing assembles the view
 * tree, opens the window and fades in; a press from a finger or the back command goes through one
 * gate to the subclass, which decides whether to dismiss. Dismissal runs the fade, if asked for,
 * and then a single closing step that reports the button index. Two flags, visible and dismissing,
 * guard these steps so that each show is closed and reported once.
 */
#include "platform/ui/ModalAlertView.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/OverlayAnimation.h"
#include "platform/ui/OverlayButton.h"
#include "platform/ui/OverlayWindows.h"

namespace platform::ui {

// Passes exactly when handleBack() would return false. A fading alert answers kGoes even without
// buttons, since it is already on its way out.
BackAnswer ModalAlertView::backAnswer() {
  if (!visible_) return BackAnswer::kPass;
  return dismissing_ || !buttons_.empty() ? BackAnswer::kGoes : BackAnswer::kHolds;
}

bool ModalAlertView::handleBack() {
  if (!visible_) return false;
  // An alert that is going already, or has no button, still keeps the back from the screen below.
  if (!dismissing_ && !buttons_.empty()) pressButton(backButtonIndex());
  return true;
}

namespace {
constexpr char kAlertShowAnimationName[] = "alertShow";
constexpr char kAlertDismissAnimationName[] = "alertDismiss";
constexpr double kTitleGap = 8;  // between the title and the body
// The card and its buttons look like the application's own alert: a white card with rounded
// corners, its buttons rounded bars inside it, as far from its edges as from each other.
constexpr double kCornerRadius = 8;
constexpr double kButtonCornerRadius = 4;
constexpr double kButtonGap = 16;  // between two buttons side by side
constexpr double kStackGap = 10;   // between stacked buttons
// A button's bar is its title colour, faint, so a caller's colour still tells the buttons apart.
constexpr double kButtonFillAlpha = 0.12;
constexpr Color kAlertDim = Color{0, 0, 0, 0.4};
constexpr Color kAlertPanel = Color::white();
}  // namespace

ModalAlertView::ModalAlertView(std::string title) : title_(std::move(title)) {
  setOpaque(false);
  dim_ = std::make_shared<View>();
  dim_->setBackgroundColor(kAlertDim);
  panel_ = std::make_shared<View>();
  panel_->setBackgroundColor(kAlertPanel);
  panel_->setCornerRadius(kCornerRadius);
  panel_->setClipsToBounds(true);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::boldSystemFont(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setText(title_);
}

ModalAlertView::~ModalAlertView() = default;

std::vector<std::shared_ptr<View>> ModalAlertView::shownContents() { return OverlayWindows::contents(); }

void ModalAlertView::setTitle(std::string title) {
  title_ = std::move(title);
  titleLabel_->setText(title_);
  setNeedsLayout();
}

void ModalAlertView::setTitleFont(Font font) {
  titleLabel_->setFont(std::move(font));
  setNeedsLayout();
}

void ModalAlertView::setTitleColor(Color color) { titleLabel_->setTextColor(color); }

// The index stays valid as the button's identity because buttons are only ever added at the end.
// The handler captures just that index and finds the alert through the view tree at press time;
// capturing a shared handle instead would form a cycle, alert to button to handler to alert.
int ModalAlertView::appendButton(const std::string& title, const Font& font, Color color) {
  const int index = int(buttons_.size());
  buttons_.push_back(makeOverlayButton(title, font, color, [index](Control& sender) {
    if (auto alert = enclosingView<ModalAlertView>(sender)) alert->pressButton(index);
  }));
  setNeedsLayout();
  return index;
}

void ModalAlertView::setButtonStyle(int index, const Font& font, Color color) {
  const auto button = buttonAtIndex(index);
  if (button) styleOverlayButton(*button, font, color);
}

std::string ModalAlertView::buttonTitleAtIndex(int index) const {
  const auto button = buttonAtIndex(index);
  return button ? button->title(ControlStateNormal).value_or("") : std::string();
}

// The one range check for button indices: styling, titles and presses all go through it, so -1 or
// an index equal to the count gives null here and no effect there.
std::shared_ptr<Button> ModalAlertView::buttonAtIndex(int index) const {
  return index >= 0 && index < int(buttons_.size()) ? buttons_[std::size_t(index)] : nullptr;
}

// Layout keeps the body's own width and height and only moves it, so the body needs its size
// before the alert is laid out.
void ModalAlertView::setBody(std::shared_ptr<View> body) {
  if (body_) body_->removeFromSuperview();
  body_ = std::move(body);
  setNeedsLayout();
}

// Runs on every show. Emptying the panel first lets an alert be shown again with its present body
// and buttons, and adding the dimming view before the panel keeps the card above it.
void ModalAlertView::buildTree() {
  // Subviews join here, not in the constructor: a view has no shared handle to give its
  // children until make_shared has returned.
  addSubview(dim_);
  addSubview(panel_);
  panel_->removeAllSubviews();
  panel_->addSubview(titleLabel_);
  if (body_) panel_->addSubview(body_);
  for (const auto& b : buttons_) {
    b->setCornerRadius(kButtonCornerRadius);
    panel_->addSubview(b);
  }
}

Rect ModalAlertView::panelFrame() const { return panel_->frame(); }

void ModalAlertView::layoutSubviews() {
  const Rect b = bounds();
  dim_->setFrame(b);
  // The card grows for a wide body: one 300 wide gives 300 + 2 * 16 = 332, while one of 238 or
  // less leaves the card at 270.
  const double width = std::max(kPanelWidth, body_ ? body_->frame().size.width + 2 * kPadding : 0);
  double y = kPadding;
  if (!title_.empty()) {
    const Size s = titleLabel_->sizeThatFits({width - 2 * kPadding, b.size.height});
    titleLabel_->setFrame({kPadding, y, width - 2 * kPadding, s.height});
    y += s.height + (body_ ? kTitleGap : 0);
  }
  if (body_) {
    const Size s = body_->frame().size;
    body_->setFrame({(width - s.width) / 2, y, s.width, s.height});
    y += s.height;
  }
  y += kPadding;
  // Two buttons share one row. On a 270 card the inner width is 238, so each is (238 - 16) / 2 =
  // 111 wide, at x 16 and 143, and the second ends at 254, 16 short of the edge.
  const bool sideBySide = buttons_.size() == 2;
  const double inner = width - 2 * kPadding;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const double bw = sideBySide ? (inner - kButtonGap) / 2 : inner;
    const double bx = kPadding + (sideBySide ? (bw + kButtonGap) * double(i) : 0);
    // Stacked buttons step by 40 + 10, so three of them start at y, y + 50 and y + 100.
    const double by = sideBySide ? y : y + (kButtonHeight + kStackGap) * double(i);
    buttons_[i]->setFrame({bx, by, bw, kButtonHeight});
    buttons_[i]->setBackgroundColor(buttons_[i]->titleColor(ControlStateNormal).withAlpha(kButtonFillAlpha));
  }
  if (!buttons_.empty()) {
    const std::size_t rows = sideBySide ? 1 : buttons_.size();
    // Three stacked rows add 3 * 40 + 2 * 10 + 16 = 156. The check for an empty list also keeps
    // the unsigned rows - 1 from wrapping.
    y += kButtonHeight * double(rows) + kStackGap * double(rows - 1) + kPadding;
  }
  panel_->setFrame({(b.size.width - width) / 2, (b.size.height - y) / 2, width, y});
}

void ModalAlertView::show() {
  if (visible_) return;
  visible_ = true;
  dismissing_ = false;
  buildTree();
  auto self = shared_from_this();
  OverlayWindows::open(self, kLevel);
  layoutIfNeeded();
  // The starting alpha is set outside any animation, so the fade has a definite 0 to rise from
  // even when the caller is itself inside an animation block.
  performWithoutAnimation([this] { setAlpha(0); });
  animate(
      {.name = kAlertShowAnimationName, .duration = kFadeSeconds, .curve = AnimationCurve::EaseOut, .completion = {}},
      [this] { setAlpha(1); });
}

// A press does not close the alert by itself; the subclass does that from buttonPressed(). Presses
// during the fade-out are dropped, so a quick second tap cannot choose another button.
void ModalAlertView::pressButton(int index) {
  if (!visible_ || dismissing_ || !buttonAtIndex(index)) return;
  auto keep = shared_from_this();  // the handler may dismiss and close the window
  buttonPressed(index);
}

void ModalAlertView::dismissWithButtonIndex(int buttonIndex, bool animated) {
  if (!visible_ || dismissing_) return;
  // Set before the fade starts, while visible_ stays true until finishDismiss(): further presses
  // and dismissals are refused, but the alert still counts as showing.
  dismissing_ = true;
  if (!animated) {
    finishDismiss(buttonIndex);
    return;
  }
  animateThen<ModalAlertView>(
      std::static_pointer_cast<ModalAlertView>(shared_from_this()),
      {.name = kAlertDismissAnimationName, .duration = kFadeSeconds, .curve = AnimationCurve::EaseIn, .completion = {}},
      [this] { setAlpha(0); }, [buttonIndex](ModalAlertView& alert) { alert.finishDismiss(buttonIndex); });
}

// Both flags are cleared and the window is closed before didDismiss() runs, so a subclass may show
// this alert again, or another one, from there.
void ModalAlertView::finishDismiss(int buttonIndex) {
  if (!visible_) return;
  auto keep = shared_from_this();  // the window held the last handle
  visible_ = false;
  dismissing_ = false;
  OverlayWindows::close(*this);
  removeFromSuperview();
  didDismiss(buttonIndex);
}

}  // namespace platform::ui
