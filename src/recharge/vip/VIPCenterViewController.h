#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "recharge/vip/NobilityPrivilegeViewController.h"
#include "recharge/vip/RechargeRedDiamondViewController.h"
#include "screens/BaseUIViewController.h"
#include "screens/KuvSegmentButton.h"

// The VIP centre: the red-diamond page and the nobility page side by side, chosen by a
// two-button segment bar. Only the page on show exists: switching slides both hosts by 320 pt in
// 0.5 s and then destroys the page that slid away, so a page is built again, and asks its data
// again, each time it is shown; the bar takes no touches during a slide.
// Layout "VIPCenterViewController". Main thread only.
class VIPCenterViewController : public BaseUIViewController, public KuvSegmentButtonDelegate {
 public:
  static constexpr char kLayoutName[] = "VIPCenterViewController";
  static constexpr double kSlideSeconds = 0.5;
  static constexpr double kPageShift = -320;
  enum class Page : int32_t { kRedDiamond = 1, kNobility = 2 };

  // `page` 2 opens on the nobility page, anything else on the red-diamond page.
  static std::shared_ptr<VIPCenterViewController> make(int32_t defaultEnterPageType = 1, const std::string& roomId = "",
                                                       const std::string& anchorId = "");
  VIPCenterViewController() : BaseUIViewController(kLayoutName) {}

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  void buttonSelectedWithIndex(int index, KuvSegmentButton& segmentButton) override;
  void addRechargeRedDiamondViewController();
  void addNobilityPrivilegeViewController();
  void backButtonEvent(platform::ui::Control& sender);
  void setPopLeavel(int32_t level) { popLeavel_ = level; }

  [[nodiscard]] std::shared_ptr<RechargeRedDiamondViewController> rechargeRedDiamondVC() const { return redDiamond_; }
  [[nodiscard]] std::shared_ptr<NobilityPrivilegeViewController> nobilityPrivilegeVC() const { return nobility_; }
  [[nodiscard]] std::shared_ptr<KuvSegmentButton> segmentButtonNavigation() const { return segment_; }

  std::shared_ptr<platform::ui::View> topView;
  std::shared_ptr<platform::ui::View> bgView;
  std::shared_ptr<platform::ui::View> additionBgView;

 private:
  void createSegmentButton();
  void setBarEnabled(bool enabled);
  void slideTo(double shift, std::function<void()> finished);

  int32_t defaultEnterPageType_ = 1;
  std::string roomID_;
  std::string anchorID_;
  int32_t popLeavel_ = 0;
  std::shared_ptr<KuvSegmentButton> segment_;
  std::shared_ptr<RechargeRedDiamondViewController> redDiamond_;
  std::shared_ptr<NobilityPrivilegeViewController> nobility_;
};
