#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/View.h"
#include "roomkit/UserPopView.h"

class UserItem;

// The small pop at a name tapped on a chat board: the user's name, "送礼物" and "私聊". The board
// places it in the room's main view; a clear button as large as the screen lies just below it in
// the same parent, so a tap anywhere else closes it. Either button closes it first (a 0.3 s fade)
// and then tells the delegate (the room screen) which user it was.
//
// Main thread only.
class QVLivePopView : public platform::ui::View {
 public:
  static constexpr char kLayoutName[] = "QVLivePopView";
  // The pop starts this far above the point it is made at.
  static constexpr double kRaise = 133;
  static constexpr double kFadeSeconds = 0.3;

  // The pop from its layout with its top-left corner at (x, y − 133) for `user`; null when the
  // layout cannot be loaded.
  static std::shared_ptr<QVLivePopView> initWithLeftPoint(double x, double y, std::shared_ptr<const UserItem> user);

  void setDelegate(std::weak_ptr<QVLivePopViewDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] const std::shared_ptr<const UserItem>& item() const { return item_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> dismissButton() const { return dismissButton_.lock(); }

  void popViewAppearAnimation();
  // Fades out, then leaves its parent with its dismiss button.
  void onClickedRemovePopViewButton();

  void didMoveToSuperview() override;
  void layoutSubviews() override;
  std::string className() const override { return "QVLivePopView"; }

  static const platform::ui::LayoutBindings& layoutBindings();

 private:
  void onClickedSendGiftButton(platform::ui::Control& sender);
  void onClickedSendTextButton(platform::ui::Control& sender);
  void onClickedDismiss(platform::ui::Control& sender);
  // Fades out and removes the pop and its button; `then` runs once they are gone.
  void removeAnimated(std::function<void()> then);

  std::shared_ptr<const UserItem> item_;
  std::shared_ptr<platform::ui::Label> labelUserName_;
  std::weak_ptr<platform::ui::Button> dismissButton_;
  std::weak_ptr<QVLivePopViewDelegate> delegate_;
  bool removing_ = false;
};
