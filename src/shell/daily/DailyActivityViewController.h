#pragma once

#include <memory>
#include <string>

#include "screens/BaseUIViewController.h"

class AsyncImageView;
namespace platform::ui {
class Button;
class Control;
}  // namespace platform::ui

class DailyActivityViewControllerDelegate {
 public:
  virtual ~DailyActivityViewControllerDelegate() = default;
  virtual void didCloseDailyActivityPage() {}
  virtual void didClickActionBtnWithActionTips(const std::string& /*action*/, const std::string& /*tips*/) {}
};

// The daily activity popup over the main screen: the activity's picture in a panel that zooms in
// from a tenth of its size in 0.3 s, a close button and an action button. Either button takes the
// popup away and turns the root stack's drag-back on; the action button also hands the link and
// the tip to the delegate. Layout "DailyActivityViewController". Main thread only.
class DailyActivityViewController : public BaseUIViewController {
 public:
  static constexpr char kLayoutName[] = "DailyActivityViewController";
  static constexpr double kZoomSeconds = 0.3;
  static constexpr double kZoomFrom = 0.1;

  DailyActivityViewController();
  std::string className() const override { return "DailyActivityViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void setDelegate(std::weak_ptr<DailyActivityViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  void viewDidLoad() override;
  void clickToClose(platform::ui::Control& sender);
  void clickToReceiveGift(platform::ui::Control& sender);

  const std::shared_ptr<platform::ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::ui::Button>& actionButton() const { return actionButton_; }

 private:
  void initBaseData();
  void leave();

  std::weak_ptr<DailyActivityViewControllerDelegate> delegate_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<AsyncImageView> activetyView_;
  std::shared_ptr<platform::ui::View> cornerView_;
  std::shared_ptr<platform::ui::Button> actionButton_;
};
