#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AnimatableValue.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class Control;
class ImageView;
}  // namespace platform::ui

class KuvSegmentButton;

// Told of every accepted press. Held weakly by the bar.
class KuvSegmentButtonDelegate {
 public:
  virtual ~KuvSegmentButtonDelegate() = default;
  virtual void buttonSelectedWithIndex(int index, KuvSegmentButton& segmentButton) = 0;
};

// A bar of N equal-width buttons used as a segmented switch. In type 2 exactly one button is
// selected; with needAnimation a change of selection shows a picture that fades in over the
// old button (0.2 s), slides to the new one (0.4 s) and fades out (0.2 s), and presses during
// those 0.8 s are ignored. Every accepted press, also on the selected button, is reported to
// the delegate. Other types are plain buttons whose presses are only reported.
// Main thread only.
class KuvSegmentButton : public platform::ui::View {
 public:
  static constexpr int kSingleSelection = 2;
  static constexpr double kAppearSeconds = 0.2;
  static constexpr double kMoveSeconds = 0.4;
  static constexpr double kDisappearSeconds = 0.2;
  // The name of all three timed steps.
  static constexpr char kAnimationName[] = "showImgAppearAnimation";

  // With `numberOfButtons` buttons of `type`, laid out at once.
  static std::shared_ptr<KuvSegmentButton> withFrame(const platform::ui::Rect& frame, int numberOfButtons, int type);
  // Without buttons (layout files; set the number and the type afterwards).
  static std::shared_ptr<KuvSegmentButton> withFrame(const platform::ui::Rect& frame);

  class Key {
    friend class KuvSegmentButton;
    Key() = default;
  };
  KuvSegmentButton(Key, const platform::ui::Rect& frame);

  std::string className() const override { return "KuvSegmentButton"; }

  // Makes the buttons once (a later count does not change how many exist) and lays them out.
  void reloadData();
  void layoutSubviews() override { reloadData(); }

  bool inAnimation() const { return inAnimation_; }
  bool needAnimation() const { return needAnimation_; }
  void setNeedAnimation(bool needAnimation) { needAnimation_ = needAnimation; }
  int segmentButtonType() const { return segmentButtonType_; }
  void setSegmentButtonType(int type);
  int numberOfButtons() const { return numberOfButtons_; }
  void setButtonsNumber(int count);
  int currentSelectedIndex() const { return currentSelectedIndex_; }
  // Type 2 and an index below the button count only; no animation, no delegate call.
  void setCurrentSelectedIndex(int index);
  platform::ui::ImageRef selectedAnimationImg() const { return selectedAnimationImg_; }
  void setSelectedAnimationImg(platform::ui::ImageRef image) { selectedAnimationImg_ = std::move(image); }
  void setDelegate(std::weak_ptr<KuvSegmentButtonDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return buttonsArray_; }

  // ---- Appearance, indexed like the buttons (buttons without an element are left alone) ------
  void setButtonsImage(const std::vector<platform::ui::ImageRef>& images, unsigned state);
  void setButtonsColor(const std::vector<platform::ui::Color>& colors, unsigned state);
  void setButtonsTitle(const std::vector<std::string>& titles, unsigned state);
  // The state is not used: the font applies to every state.
  void setButtonsFont(const std::vector<platform::ui::Font>& fonts, unsigned state);
  void setImage(platform::ui::ImageRef image, int buttonIndex, unsigned state);
  void setTitleColor(std::optional<platform::ui::Color> color, int buttonIndex, unsigned state);

  // The press of one of the bar's buttons (their touch-up-inside action).
  void buttonPressed(platform::ui::Control& sender);

 private:
  enum class StepKind { AddImage, Appear, Move, Disappear };
  struct AnimationStep {
    StepKind kind;
    platform::ui::ImageRef image;
    platform::ui::Rect beginFrame;
    platform::ui::Rect endFrame;
  };

  void fillSelectedAnimationArray(const platform::ui::Rect& beginFrame, const platform::ui::Rect& endFrame);
  void executeOneSelOnAnimationArray();
  void runStep(const AnimationStep& step);
  std::shared_ptr<platform::ui::Button> buttonAt(int index) const;

  bool inAnimation_ = false;
  bool needAnimation_ = false;
  int segmentButtonType_ = 0;
  std::weak_ptr<KuvSegmentButtonDelegate> delegate_;
  int currentSelectedIndex_ = 0;
  int numberOfButtons_ = 0;
  platform::ui::ImageRef selectedAnimationImg_;
  std::vector<std::shared_ptr<platform::ui::Button>> buttonsArray_;
  std::deque<AnimationStep> animationSelArray_;
  std::shared_ptr<platform::ui::ImageView> animationImgView_;
};
