#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/CategoryItem.h"
#include "dataservice/QVActivityItem.h"
#include "platform/ObserverToken.h"
#include "roomkit/ActivityManager.h"
#include "roomkit/CommonWebPageDelegate.h"
#include "screens/BaseUIViewController.h"
#include "screens/KuvSegmentButton.h"
#include "screens/QVSlideSwitchViewDelegate.h"

namespace platform::ui {
class Label;
}
class QVRoomItem;
class QVSlideSwitchView;

class IndexViewControllerDelegate {
 public:
  virtual ~IndexViewControllerDelegate() = default;
  virtual void clickToLeftSliderPage() {}
  virtual void clickToShowLivePageWithItem(const std::shared_ptr<QVRoomItem>& /*item*/) {}
  virtual void clickToShowLivePageWithItem(const std::shared_ptr<QVRoomItem>& /*item*/,
                                           const std::string& /*targetUserID*/) {}
};

// The home index, tab 0 of the main screen: one category at a time, as two tabs (hot lists or
// web pages) switched by the segment bar in the top bar, as a room list, or as a web page, by the
// category's type. It owns its child pages and hands room entries and drawer requests to its
// delegate. Over each hot list it places the activity banner of the position "index" and turns a
// banner tap into an in-app action (a web tab, the lottery, the newbie tasks, an activity page).
// Layout "IndexViewController". Main thread only.
class IndexViewController : public BaseUIViewController,
                            public QVSlideSwitchViewDelegate,
                            public KuvSegmentButtonDelegate,
                            public QVActivityManagerDelegate,
                            public CommonWebViewControllerDelegate {
 public:
  static constexpr char kLayoutName[] = "IndexViewController";
  static constexpr int kFailureViewTag = 10002;
  static constexpr char kFailureText[] = "获取失败,切换其他栏目试试~";
  static constexpr size_t kMaxTabs = 2;
  static constexpr char kBannerPosition[] = "index";
  static constexpr double kBannerHeight = 124;

  static std::shared_ptr<IndexViewController> make();
  IndexViewController();
  ~IndexViewController() override;
  std::string className() const override { return "IndexViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void setDelegate(std::weak_ptr<IndexViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<IndexViewControllerDelegate> delegate() const { return delegate_.lock(); }

  void viewDidLoad() override;
  void viewDidUnload() override;

  void loadCurrentIndexWithItem(const std::optional<CategoryItem>& item);
  void transferCategoryListData(const std::vector<CategoryItem>& list);
  void refreshCurrentIndexPage();
  void clickToSlider(platform::ui::Control& sender);
  void clickToShowHistory(platform::ui::Control& sender);

  // ---- Pager and segment bar ---------------------------------------------------------------------
  size_t numberOfTab(QVSlideSwitchView& view) override;
  std::shared_ptr<platform::ui::ViewController> viewOfTab(QVSlideSwitchView& view, size_t index) override;
  void panLeftEdge(QVSlideSwitchView& view, platform::ui::PanGestureRecognizer& pan) override;
  bool respondsToPanLeftEdge() const override { return true; }
  void didselectTab(QVSlideSwitchView& view, size_t index) override;
  void didselectSameTab(QVSlideSwitchView& view, size_t index) override;
  void buttonSelectedWithIndex(int index, KuvSegmentButton& segmentButton) override;

  const std::optional<CategoryItem>& currentCategoryItem() const { return currentCategoryItem_; }
  const std::vector<CategoryItem>& categoryList() const { return categoryList_; }
  const std::map<std::string, std::shared_ptr<BaseUIViewController>>& indexControllersDict() const {
    return indexControllersDict_;
  }
  const std::shared_ptr<KuvSegmentButton>& segmentButtonNavigation() const { return segmentButtonNavigation_; }
  const std::shared_ptr<QVSlideSwitchView>& slideSwitchView() const { return slideSwitchView_; }
  const std::shared_ptr<platform::ui::Label>& indexTitleLabel() const { return indexTitleLabel_; }
  std::shared_ptr<platform::ui::View> failureView() const;
  // ---- Banner -------------------------------------------------------------------------------------
  // A tapped banner picture: its activity's in-app action.
  void receiveTapGestureWithItem(const QVActivityItem& item) override;
  // The banner's close control: the banner leaves the hot lists for the rest of the run.
  void removeBannerViewFromIndexWithDeleteButton() override;
  // The user left an activity page: the banners are asked for again.
  void loadBannerData() override;
  void bannerPopToViewControllerWithItem(const QVActivityItem& item);
  // A new banner for a hot list's header (none when no activity of "index" has a picture); the
  // banner made before leaves the screen.
  std::shared_ptr<platform::ui::View> makeBannerView();
  const std::shared_ptr<platform::ui::View>& bannerView() const { return bannerView_; }

  // A room tap of a child page: the delegate enters the room.
  void enterRoom(const std::shared_ptr<QVRoomItem>& room, const std::optional<std::string>& targetUserID);

 private:
  void buildTabs();
  void cleanUpPages();
  void showFailureView();
  void noNetworkCheck();
  void activityRefresh();
  void showBanner();
  void withdrawBanner();
  void giveHotListsBanners();
  // Action "10": turns to the tab the link names; false when no tab of the category has its id.
  bool switchToTabOfLink(const std::map<std::string, std::string>& values);
  std::shared_ptr<BaseUIViewController> makeRoomList(const CategoryItem& category);
  std::shared_ptr<BaseUIViewController> makeWebPage(const std::string& url, double top);

  std::weak_ptr<IndexViewControllerDelegate> delegate_;
  std::map<std::string, std::shared_ptr<BaseUIViewController>> indexControllersDict_;
  std::optional<CategoryItem> currentCategoryItem_;
  std::vector<CategoryItem> categoryList_;
  std::shared_ptr<QVSlideSwitchView> slideSwitchView_;
  std::shared_ptr<KuvSegmentButton> segmentButtonNavigation_;
  std::shared_ptr<platform::ui::View> failureView_;
  bool isRefreshPage_ = false;
  std::shared_ptr<platform::ui::View> bannerView_;
  // The user closed the banner: none is made again in this run.
  bool bannerClosed_ = false;
  std::vector<platform::ObserverToken> observers_;

  std::shared_ptr<platform::ui::View> topView_;
  std::shared_ptr<platform::ui::Label> indexTitleLabel_;
  std::shared_ptr<platform::ui::View> contentView_;
};
