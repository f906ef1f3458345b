/*
 * Runs a segmented bar whose buttons, frames and selection flags all come from reloadData, which
 * the setters for type, count and index and each layout pass call again. A press enters
 * buttonPressed, which moves the selection, may queue the steps of a picture animation and then
 * tells the delegate. The queue drains itself: executeOneSelOnAnimationArray takes one step,
 * runStep performs it, and its end leads back for the next. inAnimation_ spans that whole run and
 * blocks presses in type 2, so two runs never share the queue.
 */
#include "screens/KuvSegmentButton.h"

#include <algorithm>
#include <functional>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

KuvSegmentButton::KuvSegmentButton(Key, const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<KuvSegmentButton> KuvSegmentButton::withFrame(const ui::Rect& frame) {
  // A shared_ptr must own the bar, because runStep calls shared_from_this on it.
  return std::make_shared<KuvSegmentButton>(Key{}, frame);
}

std::shared_ptr<KuvSegmentButton> KuvSegmentButton::withFrame(const ui::Rect& frame, int numberOfButtons, int type) {
  auto bar = withFrame(frame);
  // Both fields are set directly, not through their setters, so that one reloadData sees count and
  // type together.
  bar->numberOfButtons_ = numberOfButtons;
  bar->segmentButtonType_ = type;
  bar->reloadData();
  return bar;
}

void KuvSegmentButton::reloadData() {
  // A count of zero or below leaves the bar empty, and a later positive count can still fill it.
  if (buttonsArray_.empty() && numberOfButtons_ > 0) {
    for (int i = 0; i < numberOfButtons_; ++i) {
      auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
      // The bar is found through the button's superview, so a button kept alive by a touch
      // after the bar went away reaches nothing.
      button->addAction(
          "buttonPressed:",
          [](ui::Control& sender) {
            if (const auto bar = std::dynamic_pointer_cast<KuvSegmentButton>(sender.superview()))
              bar->buttonPressed(sender);
          },
          ui::ControlEventTouchUpInside);
      buttonsArray_.push_back(button);
      addSubview(button);
    }
  }
  // The width is divided among the buttons that exist, not by numberOfButtons_. A 320 pt bar with
  // 4 buttons puts them at 0, 80, 160 and 240; an empty bar skips the loop, so the zero is never a
  // divisor.
  const auto count = static_cast<double>(buttonsArray_.size());
  const ui::Rect b = bounds();
  for (std::size_t i = 0; i < buttonsArray_.size(); ++i) {
    const auto& button = buttonsArray_[i];
    button->setFrame({double(i) * b.width() / count, 0, b.width() / count, b.height()});
    // The index starts at 0, so in type 2 the first button is selected from the first layout on.
    // Other types leave the flag as it stands.
    if (segmentButtonType_ == kSingleSelection) button->setSelected(static_cast<int>(i) == currentSelectedIndex_);
  }
}

void KuvSegmentButton::setSegmentButtonType(int type) {
  segmentButtonType_ = type;
  reloadData();
}

void KuvSegmentButton::setButtonsNumber(int count) {
  numberOfButtons_ = count;
  reloadData();
}

void KuvSegmentButton::setCurrentSelectedIndex(int index) {
  if (segmentButtonType_ != kSingleSelection) return;
  // The range is checked against existing buttons, so an index set before the buttons are made is
  // dropped, not remembered.
  if (index < 0 || index >= static_cast<int>(buttonsArray_.size())) return;
  currentSelectedIndex_ = index;
  reloadData();
}

std::shared_ptr<ui::Button> KuvSegmentButton::buttonAt(int index) const {
  if (index < 0 || index >= static_cast<int>(buttonsArray_.size())) return nullptr;
  return buttonsArray_[static_cast<std::size_t>(index)];
}

void KuvSegmentButton::setButtonsImage(const std::vector<ui::ImageRef>& images, unsigned state) {
  // The shorter list sets the limit, and nothing is stored for later: before the buttons exist
  // this call has no effect. The colour, title and font setters below work alike.
  for (std::size_t i = 0; i < std::min(images.size(), buttonsArray_.size()); ++i) {
    buttonsArray_[i]->setBackgroundImage(images[i], state);
  }
}

void KuvSegmentButton::setButtonsColor(const std::vector<ui::Color>& colors, unsigned state) {
  for (std::size_t i = 0; i < std::min(colors.size(), buttonsArray_.size()); ++i) {
    buttonsArray_[i]->setTitleColor(colors[i], state);
  }
}

void KuvSegmentButton::setButtonsTitle(const std::vector<std::string>& titles, unsigned state) {
  for (std::size_t i = 0; i < std::min(titles.size(), buttonsArray_.size()); ++i) {
    buttonsArray_[i]->setTitle(titles[i], state);
  }
}

void KuvSegmentButton::setButtonsFont(const std::vector<ui::Font>& fonts, unsigned /*state*/) {
  for (std::size_t i = 0; i < std::min(fonts.size(), buttonsArray_.size()); ++i) {
    buttonsArray_[i]->setTitleFont(fonts[i]);
  }
}

void KuvSegmentButton::setImage(ui::ImageRef image, int buttonIndex, unsigned state) {
  const auto button = buttonAt(buttonIndex);
  // An unknown index or a null image changes nothing, so this call cannot clear an image.
  if (button && image) button->setBackgroundImage(std::move(image), state);
}

void KuvSegmentButton::setTitleColor(std::optional<ui::Color> color, int buttonIndex, unsigned state) {
  const auto button = buttonAt(buttonIndex);
  if (button && color) button->setTitleColor(*color, state);
}

void KuvSegmentButton::buttonPressed(ui::Control& sender) {
  // The index is not stored in the button; it is found by comparing addresses, and a sender that
  // is not in the bar is ignored.
  const auto it =
      std::find_if(buttonsArray_.begin(), buttonsArray_.end(), [&](const auto& b) { return b.get() == &sender; });
  if (it == buttonsArray_.end()) return;
  const int index = static_cast<int>(it - buttonsArray_.begin());
  if (segmentButtonType_ == kSingleSelection) {
    // Leaves before the delegate call too, so a press during the animation goes unreported.
    if (inAnimation_) return;
    if (index != currentSelectedIndex_) {
      ui::Rect oldFrame;  // the zero rectangle when nothing was selected
      for (const auto& button : buttonsArray_) {
        // The frame must be read before the flag is cleared, since the flag is what marks the old
        // button.
        if (button->isSelected()) oldFrame = button->frame();
        button->setSelected(false);
      }
      (*it)->setSelected(true);
      currentSelectedIndex_ = index;
      if (needAnimation_) {
        fillSelectedAnimationArray(oldFrame, (*it)->frame());
        executeOneSelOnAnimationArray();
      }
    }
  }
  // Comes last, so the delegate already reads the new index from the bar.
  if (const auto delegate = delegate_.lock()) delegate->buttonSelectedWithIndex(index, *this);
}

void KuvSegmentButton::fillSelectedAnimationArray(const ui::Rect& beginFrame, const ui::Rect& endFrame) {
  // Set before the first step runs; cleared by executeOneSelOnAnimationArray when it finds the
  // queue empty, after the fade-out has ended.
  inAnimation_ = true;
  animationSelArray_.push_back({StepKind::AddImage, selectedAnimationImg_, beginFrame, endFrame});
  animationSelArray_.push_back({StepKind::Appear, nullptr, {}, {}});
  animationSelArray_.push_back({StepKind::Move, nullptr, beginFrame, endFrame});
  animationSelArray_.push_back({StepKind::Disappear, nullptr, {}, {}});
}

void KuvSegmentButton::executeOneSelOnAnimationArray() {
  if (animationSelArray_.empty()) {
    inAnimation_ = false;
    return;
  }
  // Copied, since pop_front destroys the queued element and the step may take the next one from
  // the queue before it returns.
  const AnimationStep step = animationSelArray_.front();
  animationSelArray_.pop_front();
  runStep(step);
}

namespace {
ui::AnimationParams namedStep(double seconds, std::function<void(bool)> completion) {
  ui::AnimationParams params;
  params.name = KuvSegmentButton::kAnimationName;
  params.duration = seconds;
  params.completion = std::move(completion);
  return params;
}
}  // namespace

void KuvSegmentButton::runStep(const AnimationStep& step) {
  // Held weakly, so a pending completion does not keep the bar alive; once the bar is gone the
  // chain simply ends.
  const std::weak_ptr<KuvSegmentButton> weakSelf = std::static_pointer_cast<KuvSegmentButton>(shared_from_this());
  // Each timed step starts the next when it stops.
  const auto next = [weakSelf](bool) {
    if (const auto self = weakSelf.lock()) self->executeOneSelOnAnimationArray();
  };
  // A local handle to the picture that the earlier AddImage step made; AddImage itself replaces
  // the member. The animation blocks capture it and step by reference, which relies on animate
  // running them before it returns.
  const auto picture = animationImgView_;
  switch (step.kind) {
    case StepKind::AddImage:
      animationImgView_ = std::make_shared<ui::ImageView>(step.beginFrame);
      animationImgView_->setImage(step.image);
      // Transparent before it is added, so that Appear has something to fade in from.
      animationImgView_->setAlpha(0);
      addSubview(animationImgView_);
      // Adding takes no time and has no completion, so the next step is started directly.
      executeOneSelOnAnimationArray();
      return;
    case StepKind::Appear:
      ui::animate(namedStep(kAppearSeconds, next), [&] {
        if (picture) picture->setAlpha(1);
      });
      return;
    case StepKind::Move:
      // Set outside the animation block, so the slide starts from the old button's frame.
      if (picture) picture->setFrame(step.beginFrame);
      ui::animate(namedStep(kMoveSeconds, next), [&] {
        if (picture) picture->setFrame(step.endFrame);
      });
      return;
    case StepKind::Disappear:
      // The picture is held weakly: its own animation keeps this completion.
      ui::animate(namedStep(kDisappearSeconds,
                            [weakPicture = std::weak_ptr<ui::ImageView>(picture), next](bool finished) {
                              // The picture leaves the bar before next finds the queue empty and
                              // lets presses in again.
                              if (const auto faded = weakPicture.lock()) faded->removeFromSuperview();
                              next(finished);
                            }),
                  [&] {
                    if (picture) picture->setAlpha(0);
                  });
      return;
  }
}
