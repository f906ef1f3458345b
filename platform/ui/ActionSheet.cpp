/*
 * Builds a choice sheet, slides it in and out, and reports the outcome to its delegate. The
 * constructor only creates the views; showInView joins them to the window and starts the slide. A
 * button finds its sheet through the view tree and goes through pressButton, which tells the
 * delegate and then dismisses; both kinds of dismissal end in finishDismiss. The flags visible_
 * and dismissing_ guard these steps, and layoutSubviews reads them to place the panel, so each
 * flag must change before the layout that should show it.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/OverlayAnimation.h"
#include "platform/ui/OverlayButton.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
constexpr char kSheetShowAnimationName[] = "actionSheetShow";
constexpr char kSheetDismissAnimationName[] = "actionSheetDismiss";
constexpr double kTitleHeight = 44;
constexpr double kSheetSeparator = 0.5;  // the panel shows through between the buttons
constexpr Color kSheetDim{0, 0, 0, 0.4};
constexpr Color kSheetPanel{0.8, 0.8, 0.8, 1};
constexpr Color kButtonFace{0.97, 0.97, 0.97, 1};
constexpr Color kBlue = Color::rgb255(0, 122, 255);
constexpr Color kRed = Color::rgb255(255, 59, 48);

// Weak entries, so the list does not keep a sheet alive; readers must expect expired ones.
std::vector<std::weak_ptr<ActionSheet>>& shownSheets() {
  static std::vector<std::weak_ptr<ActionSheet>> list;
  return list;
}
}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  setOpaque(false);
  dim_ = std::make_shared<View>();
  dim_->setBackgroundColor(kSheetDim);
  panel_ = std::make_shared<View>();
  panel_->setBackgroundColor(kSheetPanel);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::systemFont(13));
  titleLabel_->setTextColor(Color::gray());
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setBackgroundColor(kButtonFace);
  titleLabel_->setText(title_);
  // The order of these calls fixes the indices: with a destructive title, two others and a cancel
  // title they are 0, 1 and 2, and 3. An index whose title is not given stays -1.
  if (destructiveButtonTitle) destructiveIndex_ = append(*destructiveButtonTitle, true, false);
  for (const auto& t : otherButtonTitles) append(t, false, false);
  if (cancelButtonTitle) cancelIndex_ = append(*cancelButtonTitle, false, true);
}

ActionSheet::~ActionSheet() = default;

int ActionSheet::append(const std::string& title, bool destructive, bool cancel) {
  const int index = int(buttons_.size());
  auto button = makeOverlayButton(title, cancel ? Font::boldSystemFont(20) : Font::systemFont(20),
                                  destructive ? kRed : kBlue, [index](Control& sender) {
                                    // The handler captures the index alone. The sheet owns its
                                    // buttons, so a shared handle to the sheet in here would be a
                                    // cycle that keeps both alive.
                                    if (auto sheet = enclosingView<ActionSheet>(sender)) sheet->pressButton(index);
                                  });
  button->setBackgroundColor(kButtonFace);
  buttons_.push_back(std::move(button));
  setNeedsLayout();
  return index;
}

int ActionSheet::addButtonWithTitle(const std::string& title) { return append(title, false, false); }

// An index out of range and a button without a title both give an empty string.
std::string ActionSheet::buttonTitleAtIndex(int index) const {
  const auto b = buttonAtIndex(index);
  return b ? b->title(ControlStateNormal).value_or("") : std::string();
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const {
  return index >= 0 && index < int(buttons_.size()) ? buttons_[std::size_t(index)] : nullptr;
}

Rect ActionSheet::panelFrame() const { return panel_->frame(); }

void ActionSheet::layoutSubviews() {
  const Rect b = bounds();
  dim_->setFrame(b);
  double y = 0;
  if (!title_.empty()) {
    titleLabel_->setFrame({0, 0, b.size.width, kTitleHeight});
    y = kTitleHeight + kSheetSeparator;
  }
  for (int i = 0; i < numberOfButtons(); ++i) {
    // The cancel button is placed after the loop, so one added later, with a higher index, still
    // sits above it.
    if (i == cancelIndex_) continue;
    buttons_[std::size_t(i)]->setFrame({0, y, b.size.width, kButtonHeight});
    y += kButtonHeight + kSheetSeparator;
  }
  if (auto cancel = buttonAtIndex(cancelIndex_)) {
    // The loop has already added a separator below the last button; taking it off makes the gap
    // exactly kCancelGap. With no title, two buttons and a cancel button, y goes 44.5, 89, 96.5
    // and ends at 140.5, the panel's height.
    y += kCancelGap - kSheetSeparator;
    cancel->setFrame({0, y, b.size.width, kButtonHeight});
    y += kButtonHeight;
  }
  // The panel rests on the bottom edge only while the sheet is shown and not leaving; otherwise
  // its top is at the bottom edge, out of sight. In a window 480 high, a panel of 140.5 rests at
  // 339.5.
  const double top = visible_ && !dismissing_ ? b.size.height - y : b.size.height;
  panel_->setFrame({0, top, b.size.width, y});
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  const auto window = view ? view->window() : nullptr;
  // The sheet needs a window to cover, and a second call while it is up changes nothing.
  if (!window || visible_) return;
  // Subviews join here: the constructor had no shared handle to give them.
  addSubview(dim_);
  addSubview(panel_);
  if (!title_.empty()) panel_->addSubview(titleLabel_);
  for (const auto& b : buttons_) panel_->addSubview(b);
  setFrame(window->bounds());
  setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  window->addSubview(shared_from_this());
  // Drops sheets that were destroyed without passing through finishDismiss.
  std::erase_if(shownSheets(), [](const auto& w) { return w.expired(); });
  shownSheets().push_back(std::static_pointer_cast<ActionSheet>(shared_from_this()));
  // The starting state is set without animation, so the slide has a fixed place to start from even
  // if the caller is inside an animation of its own.
  performWithoutAnimation([this] {
    layoutSubviews();  // the panel starts below the window
    dim_->setAlpha(0);
  });
  // Must come between the two layouts: the first needs it false to put the panel below the window,
  // the second needs it true to bring the panel up.
  visible_ = true;
  animate(
      {.name = kSheetShowAnimationName, .duration = kSlideSeconds, .curve = AnimationCurve::EaseOut, .completion = {}},
      [this] {
        layoutSubviews();
        dim_->setAlpha(1);
      });
}

bool ActionSheet::handleBack() {
  if (!visible_) return false;
  // While the sheet slides away the command still counts as handled, so it does not reach what
  // lies beneath.
  if (dismissing_) return true;
  if (cancelIndex_ >= 0) {
    pressButton(cancelIndex_);
  } else {
    // With no cancel button, the delegate gets -1 as the index of the dismissal and no click.
    dismissWithClickedButtonIndex(-1, true);
  }
  return true;
}

void ActionSheet::pressButton(int index) {
  if (!visible_ || dismissing_ || !buttonAtIndex(index)) return;
  auto keep = shared_from_this();  // the delegate may drop its handle
  // The delegate may dismiss the sheet from inside this call; the dismissal below then finds the
  // flags changed and returns, so the sheet is dismissed once.
  if (auto d = delegate_.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
  if (!visible_ || dismissing_) return;
  // Set before the layout in the animation, which uses it to send the panel down, and it blocks
  // further presses during the slide.
  dismissing_ = true;
  if (!animated) {
    finishDismiss(buttonIndex);
    return;
  }
  animateThen<ActionSheet>(
      std::static_pointer_cast<ActionSheet>(shared_from_this()),
      {.name = kSheetDismissAnimationName,
       .duration = kSlideSeconds,
       .curve = AnimationCurve::EaseIn,
       .completion = {}},
      [this] {
        layoutSubviews();  // below the window again
        dim_->setAlpha(0);
      },
      [buttonIndex](ActionSheet& sheet) { sheet.finishDismiss(buttonIndex); });
}

void ActionSheet::finishDismiss(int buttonIndex) {
  if (!visible_) return;
  auto keep = shared_from_this();  // the window held the last handle
  // Both flags are reset before the delegate is told, so its callback sees a sheet that is no
  // longer visible.
  visible_ = false;
  dismissing_ = false;
  std::erase_if(shownSheets(), [this](const auto& w) { return w.expired() || w.lock().get() == this; });
  removeFromSuperview();
  if (auto d = delegate_.lock()) d->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visible() {
  std::vector<std::shared_ptr<ActionSheet>> out;
  for (const auto& w : shownSheets()) {
    // A sheet sliding away is still listed, because visible_ stays true until finishDismiss.
    if (auto s = w.lock(); s && s->visible_) out.push_back(std::move(s));
  }
  return out;
}

}  // namespace platform::ui
