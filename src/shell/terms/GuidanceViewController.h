#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "screens/GuidePages.h"

class PageControl;

// The welcome guide: one picture with a start button. Pulling past either end fades the page
// (alpha 1 - pull / 100, not below 0.5); letting go 50 pt or more past the end while it
// decelerates starts the app, as the button does: the page fades out growing to 1.5 times in
// 1.2 s, leaves, and posts "GuidancePageDismissNotication". The version information page shows it
// (through GuidePages).
// Layout "GuidanceViewController". Main thread only.
class GuidanceViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr char kLayoutName[] = "GuidanceViewController";
  static constexpr const char* kDismissNotification = GuidePages::kDismissNotification;
  static constexpr double kPullForFullFade = 100;
  static constexpr double kFadeFloor = 0.5;
  static constexpr double kReleasePastEnd = 50;
  static constexpr double kLeaveSeconds = 1.2;
  static constexpr double kLeaveScale = 1.5;

  GuidanceViewController();
  std::string className() const override { return "GuidanceViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  // The alpha of the page for a horizontal offset; none when the offset is between the ends
  // (the alpha is left alone).
  static std::optional<double> alphaForOffset(double x, double contentWidth, double frameWidth);
  // Whether letting go at `x` starts the app.
  static bool releaseStartsApp(double x, double contentWidth, double frameWidth, bool willDecelerate);
  // The picture's name suffix and the start button's distance from the picture's bottom.
  static std::string pictureSuffix(platform::ui::Size modeSize);
  static double buttonDistanceFromBottom(platform::ui::Size modeSize);

  void viewDidLoad() override;
  void startEnjoyApp();
  void changePage(platform::ui::Control& sender);
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

  const std::shared_ptr<platform::ui::ScrollView>& guidingScrollView() const { return guidingScrollView_; }

 private:
  void createGuidingPageView();
  void createPageControl();

  std::shared_ptr<platform::ui::ScrollView> guidingScrollView_;
  std::weak_ptr<PageControl> guidingPageControl_;
};
