#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BackCommand.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ActionSheet;
class Button;
class Label;

// What a sheet tells. Held weakly; every method is optional.
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
  // After the sheet has left the screen.
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
};

// The system's choice sheet: a panel that slides up from the bottom of a window over a dimmed
// screen, with an optional grey title and a column of buttons; any button dismisses it. Indices
// as the system gives them: the destructive button (red) first, then the other titles, then the
// cancel button (bold, set apart), then buttons added later. A tap on the dimmed part does
// nothing. Main thread only; make it with std::make_shared.
class ActionSheet : public View, public BackHandler {
 public:
  static constexpr double kButtonHeight = 44;
  static constexpr double kCancelGap = 8;  // between the cancel button and the others
  static constexpr double kSlideSeconds = 0.25;

  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
              const std::vector<std::string>& otherButtonTitles = {});
  ~ActionSheet() override;
  std::string className() const override { return "UIActionSheet"; }

  const std::string& title() const { return title_; }
  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return int(buttons_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  // The button a finger would tap; null for an index out of range.
  std::shared_ptr<Button> buttonAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  int destructiveButtonIndex() const { return destructiveIndex_; }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

  // Covers the window of `view` (nothing when it is in none) and slides the panel up.
  void showInView(const std::shared_ptr<View>& view);
  bool isVisible() const { return visible_; }
  // What a tap on the button does: the click, then the dismissal.
  void pressButton(int index);
  // Slides away as if by that button, without the click callback.
  void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
  // The back command (Escape) presses the cancel button (with none, the sheet slides away).
  BackAnswer backAnswer() override { return visible_ ? BackAnswer::kGoes : BackAnswer::kPass; }
  bool handleBack() override;

  // The sheets on screen now, oldest first.
  static std::vector<std::shared_ptr<ActionSheet>> visible();

  Rect panelFrame() const;
  void layoutSubviews() override;

 private:
  int append(const std::string& title, bool destructive, bool cancel);
  void finishDismiss(int buttonIndex);

  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::shared_ptr<View> dim_;
  std::shared_ptr<View> panel_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  int cancelIndex_ = -1;
  int destructiveIndex_ = -1;
  bool visible_ = false;
  bool dismissing_ = false;
};

}  // namespace platform::ui
