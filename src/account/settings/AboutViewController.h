/*
 * Declares the screen's fixed geometry, its event handlers and read access to its state. The
 * constants describe one column: the footer starts 14 points below the top of the folded panel,
 * plus the tall-screen shift, and moves down by the panel's open height. The outlets start null
 * and are filled through the layout bindings, while the two plain members hold what the fold
 * handler needs between taps.
 */
#pragma once

#include <memory>
#include <string>

#include "screens/BaseUIViewController.h"

namespace platform::ui {
// Declarations suffice because the header only uses shared pointers and references to these types.
class Control;
class ImageView;
class Label;
class ScrollView;
}  // namespace platform::ui

// About us: the application's version and, behind a fold-out panel, the operator's contacts from
// the init configuration (missing ones stay empty). Layout "AboutViewController". Main thread only.
class AboutViewController : public BaseUIViewController {
 public:
  static constexpr char kLayoutName[] = "AboutViewController";
  static constexpr double kPanelX = 10;
  static constexpr double kPanelTop = 342;
  static constexpr double kPanelWidth = 300;
  // Also the amount by which the footer moves down and the scroll content grows while the panel is
  // open.
  static constexpr double kPanelOpenHeight = 220;
  // Holds for the closed panel without the tall-screen shift; open, 356 + 220 puts the footer at
  // 576.
  static constexpr double kFooterTop = 356;
  // Screens taller than the 480-point phone move the footer this much lower.
  static constexpr double kTallScreenOffset = 70;
  static constexpr double kShortScreenHeight = 480;
  static constexpr double kFoldSeconds = 0.5;

  static std::shared_ptr<AboutViewController> make();
  AboutViewController() : BaseUIViewController(kLayoutName) {}
  std::string className() const override { return "AboutViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  // Opens or closes the contacts panel.
  void animationButtonEvent(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);

  bool isHit() const { return isHit_; }
  double offY() const { return offY_; }
  const std::shared_ptr<platform::ui::View>& infoView() const { return infoView_; }
  const std::shared_ptr<platform::ui::View>& footerView() const { return footerView_; }
  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::ui::ImageView>& arrowView() const { return arrowView_; }
  const std::shared_ptr<platform::ui::Label>& tipsLab() const { return tipsLab_; }
  const std::shared_ptr<platform::ui::Label>& phoneLab() const { return phoneLab_; }
  const std::shared_ptr<platform::ui::Label>& qqLab() const { return qqLab_; }
  const std::shared_ptr<platform::ui::Label>& emailLab() const { return emailLab_; }
  const std::shared_ptr<platform::ui::Label>& weiboLab() const { return weiboLab_; }
  const std::shared_ptr<platform::ui::Label>& websiteLab() const { return websiteLab_; }
  const std::shared_ptr<platform::ui::Label>& businessLab() const { return businessLab_; }

 private:
  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<platform::ui::View> infoView_;
  std::shared_ptr<platform::ui::View> footerView_;
  std::shared_ptr<platform::ui::ImageView> arrowView_;
  std::shared_ptr<platform::ui::Label> tipsLab_;
  std::shared_ptr<platform::ui::Label> phoneLab_;
  std::shared_ptr<platform::ui::Label> qqLab_;
  std::shared_ptr<platform::ui::Label> emailLab_;
  std::shared_ptr<platform::ui::Label> weiboLab_;
  std::shared_ptr<platform::ui::Label> websiteLab_;
  std::shared_ptr<platform::ui::Label> businessLab_;
  // Either 0 or 70 once viewDidLoad has run; kept so that the fold handler needn't measure the
  // screen again.
  double offY_ = 0;
  // True while the panel is open; starting false agrees with the zero height set in viewDidLoad.
  bool isHit_ = false;
};
