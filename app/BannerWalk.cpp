/*
 * Adds two stops that follow a home banner to its activity page and come back. The tap is made by
 * handing the activity manager the position of a matching banner item, after which the web page is
 * expected on top of the stack. The stops are placed after "home-banner", so that stop must
 * already be in the list.
 */
#include "BannerWalk.h"

#include <algorithm>
#include <memory>
#include <string>

#include "account/CommonWebViewController.h"
#include "activities/ActivityManager.h"
#include "platform/ui/WebView.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"

namespace {

// The banner links of the loopback world that open an activity page.
constexpr char kActivityPageLink[] = "kuvkuv://kuvkuv::2::";

// Null when the app or its navigation controller is missing.
std::shared_ptr<platform::ui::ViewController> bannerWalkTop(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

// Null unless a web page screen is on top.
std::shared_ptr<CommonWebViewController> bannerActivityPage(const WalkContext& c) {
  return std::dynamic_pointer_cast<CommonWebViewController>(bannerWalkTop(c));
}

// The banner reports a tapped picture by its place; the first picture of an activity page is tapped.
void tapActivityPageBanner(WalkContext&) {
  const auto manager = ActivityManager::sharedManager();
  const auto& items = manager->bannerItemList();
  const auto it = std::find_if(items.begin(), items.end(), [](const QVActivityItem& item) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    return item.activityWebProtocol.rfind(kActivityPageLink, 0) == 0;
  });
  // The distance from the beginning is the picture's index: a match on the third item selects 2.
  // With no match nothing is tapped, and the page check stays false.
  if (it != items.end()) manager->didSelectImageView(static_cast<int>(it - items.begin()));
}

}  // namespace

void addBannerStops(std::vector<WalkStop>& stops) {
  std::vector<WalkStop> banner;
  banner.push_back({"banner-link", "the activity page a tap on the home's banner leads to", tapActivityPageBanner,
                    [](WalkContext& c) {
                      const auto page = bannerActivityPage(c);
                      // The page must have its web view and that view must have finished loading,
                      // so the screen is not taken half drawn.
                      return page && page->webView() && !page->webView()->isLoading();
                    },
                    std::chrono::seconds(20), 1.0});
  banner.push_back({"banner-back", "back on the home from the activity page",
                    [](WalkContext& c) {
                      if (const auto page = bannerActivityPage(c)) page->backButtonEvent();
                    },
                    [](WalkContext& c) { return bannerWalkTop(c) == c.app->drawerController(); }});
  const auto at = std::find_if(stops.begin(), stops.end(), [](const WalkStop& s) { return s.name == "home-banner"; });
  // Both stops start from the banner on the home, so without that stop neither is added.
  if (at == stops.end()) return;
  stops.insert(at + 1, banner.begin(), banner.end());
}
