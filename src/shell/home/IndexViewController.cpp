/*
 * Shows the pages of the chosen category and the activity banner above its hot lists.
 * loadCurrentIndexWithItem clears the old pages and, by category type, builds a pair of tabs, one
 * room list or one web page; live pages are kept in indexControllersDict_. For tabs, the slide
 * switch asks viewOfTab for pages, while the segment bar and the switch pass the selected index to
 * each other. Banner news arrives as notifications and makes giveHotListsBanners replace the
 * headers; banner taps are sorted by their link in bannerPopToViewControllerWithItem.
 */
#include "shell/home/IndexViewController.h"

#include <algorithm>

#include "dataservice/BalanceNotifications.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserManager.h"
#include "foundation/CustomUrlManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/graphics/Font.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyScrollView.h"
#include "platform/ui/Screen.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomRouter.h"
#include "screens/QVSlideSwitchView.h"
#include "screens/ScreenHooks.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellScreens.h"
#include "shell/home/HomeFailureView.h"
#include "shell/home/IndexHotDetailListViewController.h"
#include "shell/home/IndexHotViewController.h"

namespace ui = platform::ui;

namespace {

// Spans x from 74 to 246, so its middle is at 160.
constexpr ui::Rect kSegmentFrame{74, 30, 172, 26};
const ui::Color kUnselectedTitle{0.33, 0.33, 0.33, 1};

// The banner links' grammar: actions and the activities and targets they name.
constexpr char kSchemePrefix[] = "kuvkuv";
constexpr char kLotteryTarget[] = "7";
constexpr int kNewbieTaskActivity = 11;
constexpr char kNewbieTaskTarget[] = "5";
// The newbie-task activity's banner opens nothing.
constexpr int kSilentActivity = 3;

// Null means the key is absent, which differs from a present but empty value. The pointer leads
// into the map and is valid only while the map lives.
const std::string* valueOf(const std::map<std::string, std::string>& values, const char* key) {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

}  // namespace

// Use this rather than the constructor alone: the subscriptions and the activity manager's
// delegate need a shared_ptr to the screen, which does not exist yet inside the constructor.
std::shared_ptr<IndexViewController> IndexViewController::make() {
  auto screen = std::make_shared<IndexViewController>();
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<IndexViewController> weak = screen;
  // Subscribes a member function without arguments. The lambda captures locals by reference, so it
  // must not outlive make; the handlers it registers copy what they need.
  const auto on = [&](const char* name, void (IndexViewController::*handler)()) {
    screen->observers_.push_back(center.observe(
        name, nullptr, platform::bindWeak(weak, [handler](IndexViewController& self, const platform::Notification&) {
          (self.*handler)();
        })));
  };
  on(GotCategoryListFailNotification, &IndexViewController::noNetworkCheck);
  on(IndexNoNetTipsNotification, &IndexViewController::noNetworkCheck);
  on(UserLoginSuccessNotification, &IndexViewController::activityRefresh);
  on(NSUserLogOutNoticication, &IndexViewController::activityRefresh);
  on(KRechargeSuccessNotification, &IndexViewController::activityRefresh);
  on(QVActivityShowActivityViewNotificationName, &IndexViewController::showBanner);
  on(QVActivityDisMissActivityViewNotificationName, &IndexViewController::withdrawBanner);
  // Only a purchase the service accepted just now (not a failed check, not a queued receipt).
  screen->observers_.push_back(
      center.observe(IAPSuccessNotification, nullptr, [weak](const std::optional<bool>& accepted) {
        const auto self = weak.lock();
        // An empty optional compared with true gives false, so a missing result is passed over
        // just like a refused one.
        if (self && accepted == true) self->activityRefresh();
      }));
  // The banner's taps and close control come here; a closed banner is not announced again.
  if (const auto& activities = RoomActivities::shared().activityManager) {
    activities->setDelegate(screen);
    activities->setIsIndexbannerViewShowAgain(false);
  }
  return screen;
}

IndexViewController::IndexViewController() : BaseUIViewController(kLayoutName) {}

IndexViewController::~IndexViewController() = default;

const ui::LayoutBindings& IndexViewController::layoutBindings() const {
  using C = IndexViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("topView", &C::topView_)
                                              .outlet("indexTitleLabel", &C::indexTitleLabel_)
                                              .outlet("contentView", &C::contentView_)
                                              .action("clickToSlider:", &C::clickToSlider)
                                              .action("clickToShowHistory:", &C::clickToShowHistory);
  return table;
}

void IndexViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // Created again after viewDidUnload has dropped it. It starts hidden, since only a category of
  // type "1" uses it.
  if (!segmentButtonNavigation_) {
    segmentButtonNavigation_ = KuvSegmentButton::withFrame(kSegmentFrame, 2, KuvSegmentButton::kSingleSelection);
    segmentButtonNavigation_->setButtonsTitle({"热门房间", "推荐主播"}, ui::ControlStateNormal);
    segmentButtonNavigation_->setButtonsFont({ui::Font::systemFont(14), ui::Font::systemFont(14)},
                                             ui::ControlStateNormal);
    segmentButtonNavigation_->setDelegate(std::static_pointer_cast<IndexViewController>(shared_from_this()));
    segmentButtonNavigation_->setHidden(true);
  }
  if (topView_) topView_->addSubview(segmentButtonNavigation_);
  // Comes before the category is loaded, because cleanUpPages takes the failure view away again
  // when there is a category to show.
  if (!checkNetIsEnable()) showFailureView();
  // Shows a category that was given before the view existed, or the one that was current when the
  // view was unloaded.
  if (currentCategoryItem_) loadCurrentIndexWithItem(currentCategoryItem_);
  activityRefresh();
}

// Drops the pages and views but keeps currentCategoryItem_ and categoryList_, from which
// viewDidLoad can build the screen again.
void IndexViewController::viewDidUnload() {
  indexControllersDict_.clear();
  segmentButtonNavigation_.reset();
  slideSwitchView_.reset();
  failureView_.reset();
  topView_.reset();
  indexTitleLabel_.reset();
  contentView_.reset();
  BaseUIViewController::viewDidUnload();
}

void IndexViewController::loadCurrentIndexWithItem(const std::optional<CategoryItem>& item) {
  if (!item) {
    showFailureView();
    return;
  }
  // Stored before the view check, so a call that comes too early is not lost.
  // refreshCurrentIndexPage passes this very member, in which case the assignment changes nothing.
  currentCategoryItem_ = item;
  if (!isViewLoaded()) return;  // viewDidLoad shows it
  if (indexTitleLabel_) indexTitleLabel_->setText(item->categoryName);
  // Has to run before the new pages are built, because it empties contentView_ and
  // indexControllersDict_.
  cleanUpPages();
  if (indexTitleLabel_) indexTitleLabel_->setHidden(false);
  if (segmentButtonNavigation_) segmentButtonNavigation_->setHidden(true);
  // Type "1" gives tabs, "0" a room list and "2" a web page. Any other type leaves the area empty
  // under the category's title.
  const auto& type = item->categoryType;
  if (type == "1") {
    if (indexTitleLabel_) indexTitleLabel_->setHidden(true);
    if (segmentButtonNavigation_) {
      segmentButtonNavigation_->setHidden(false);
      // The old switch view is already gone and the new one is not yet built, so this selection
      // has no pages to scroll.
      segmentButtonNavigation_->setCurrentSelectedIndex(0);
    }
    buildTabs();
  } else if (type == "0" && contentView_) {
    auto list = makeRoomList(*item);
    // Keyed by category id here but by tab id in viewOfTab. The two kinds do not meet, because
    // cleanUpPages empties the map on each category load.
    indexControllersDict_[item->categoryId] = list;
  } else if (type == "2" && contentView_) {
    indexControllersDict_[item->categoryId] = makeWebPage(item->categoryWebPageUrl, 0);
  }
  isRefreshPage_ = false;
}

// Needs contentView_ to be set; the caller checks it. The list is added both as a child controller
// and as a subview, and cleanUpPages undoes both.
std::shared_ptr<BaseUIViewController> IndexViewController::makeRoomList(const CategoryItem& category) {
  auto list = IndexHotDetailListViewController::make(category, false);
  list->view()->setFrame({0, 0, contentView_->bounds().width(), contentView_->bounds().height()});
  list->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  addChildViewController(list);
  contentView_->addSubview(list->view());
  contentView_->bringSubviewToFront(list->view().get());
  return list;
}

std::shared_ptr<BaseUIViewController> IndexViewController::makeWebPage(const std::string& url, double top) {
  auto page = ShellScreens::shared().indexWebPage(url);
  if (!page || !contentView_) return page;
  // top moves the page down and is taken off its height, so the lower edge stays in place: with
  // 400 available and a top of 40, the page is 360 high.
  page->view()->setFrame({0, top, contentView_->bounds().width(), contentView_->bounds().height() - top});
  page->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  addChildViewController(page);
  contentView_->addSubview(page->view());
  contentView_->bringSubviewToFront(page->view().get());
  return page;
}

void IndexViewController::cleanUpPages() {
  if (slideSwitchView_) {
    // The delegate is cleared first, so the switch view cannot call back for pages while they are
    // being taken down.
    slideSwitchView_->setSlideSwitchViewDelegate({});
    // The switch view sits in view() and not in contentView_, so clearing contentView_'s subviews
    // would not remove it.
    slideSwitchView_->removeFromSuperview();
    slideSwitchView_.reset();
  }
  if (failureView_) failureView_->removeFromSuperview();
  if (contentView_) {
    for (const auto& child : contentView_->subviews()) child->removeFromSuperview();
  }
  for (const auto& [id, page] : indexControllersDict_) page->removeFromParentViewController();
  indexControllersDict_.clear();
}

void IndexViewController::buildTabs() {
  // The caller has just stored the category, so the optional holds a value. It is a reference on
  // purpose: the cut to two tabs must reach the stored item.
  auto& item = *currentCategoryItem_;
  if (!item.categoryIndexTabsArray || item.categoryIndexTabsArray->empty()) return;
  auto& tabs = *item.categoryIndexTabsArray;
  // At most two tabs: the segment bar has two buttons. The category keeps only those.
  if (tabs.size() > kMaxTabs) tabs.resize(kMaxTabs);
  std::vector<std::string> titles;
  titles.reserve(tabs.size());
  for (const auto& tab : tabs) titles.push_back(tab.indexTabs_title);
  if (slideSwitchView_) slideSwitchView_->removeFromSuperview();
  if (!contentView_) return;
  // Uses contentView_'s frame and not its bounds, because the switch view is added to view() and
  // has to be placed in its coordinates.
  slideSwitchView_ = QVSlideSwitchView::withFrame(contentView_->frame());
  slideSwitchView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view()->addSubview(slideSwitchView_);
  slideSwitchView_->setTitleArray(titles);
  slideSwitchView_->setTabItemNormalColor(kUnselectedTitle);
  auto& skins = KuvSkinManager::sharedManager();
  slideSwitchView_->setShadowImage(skins.imageNamed("index_tabsBtnSelected.png"));
  slideSwitchView_->setTabItemGapImage(skins.imageNamed("message_TimeLineBg.png"));
  slideSwitchView_->setSlideSwitchViewDelegate(std::static_pointer_cast<IndexViewController>(shared_from_this()));
  // The titles are shown by the segment bar in topView_, which gets them below, so the switch
  // view's own top strip is given no height.
  slideSwitchView_->setTopScrollHeight(0);
  slideSwitchView_->setEnableCircularScroll(false);
  // Comes after the titles, images and delegate, so that they are in place when the switch view is
  // built.
  slideSwitchView_->buildUI();
  if (segmentButtonNavigation_) segmentButtonNavigation_->setButtonsTitle(titles, ui::ControlStateNormal);
}

size_t IndexViewController::numberOfTab(QVSlideSwitchView& /*view*/) {
  if (!currentCategoryItem_ || !currentCategoryItem_->categoryIndexTabsArray) return 0;
  return currentCategoryItem_->categoryIndexTabsArray->size();
}

// Returns the page of a tab, creating it on first use and afterwards taking it from
// indexControllersDict_. Null is returned for an index out of range or a layout type without a
// page.
std::shared_ptr<ui::ViewController> IndexViewController::viewOfTab(QVSlideSwitchView& /*view*/, size_t index) {
  if (index >= numberOfTab(*slideSwitchView_)) return nullptr;
  const auto& tab = (*currentCategoryItem_->categoryIndexTabsArray)[index];
  if (const auto it = indexControllersDict_.find(tab.indexTabs_id); it != indexControllersDict_.end()) {
    // A hot list that is still empty gets another try at loading when its tab is asked for again;
    // one with rows is left alone.
    if (auto hot = std::dynamic_pointer_cast<IndexHotViewController>(it->second)) hot->checkPageDataLoad();
    return it->second;
  }
  std::shared_ptr<BaseUIViewController> page;
  // atoi gives 0 for text that is not a number, which matches neither layout, so no page is made.
  const int layout = std::atoi(tab.indexTabs_layoutType.c_str());
  if (layout == 3) {
    page = ShellScreens::shared().indexWebPage(tab.indexTabs_requestUrl);
  } else if (layout == 1) {
    auto hot = IndexHotViewController::make(makeBannerView(), categoryList_);
    // The new page's view is not loaded yet, so this stores the tab and the requests start in its
    // viewDidLoad.
    hot->loadIndexPageWithCategoryItem(tab);
    page = hot;
  }
  // A null page is not stored, so the next request for this tab tries to make it again.
  if (page) indexControllersDict_[tab.indexTabs_id] = page;
  return page;
}

void IndexViewController::panLeftEdge(QVSlideSwitchView& /*view*/, ui::PanGestureRecognizer& pan) {
  if (auto drawer = ScreenHooks::sideDrawerController()) drawer->panGestureCallback(pan);
}

void IndexViewController::didselectTab(QVSlideSwitchView& /*view*/, size_t index) {
  // Keeps the segment bar in step when the page was changed by sliding and not by a button.
  if (segmentButtonNavigation_) segmentButtonNavigation_->setCurrentSelectedIndex(static_cast<int>(index));
  activityRefresh();
}

// Called for its side effect and not for the page: an empty hot list loads again when its tab is
// picked a second time.
void IndexViewController::didselectSameTab(QVSlideSwitchView& view, size_t index) { viewOfTab(view, index); }

void IndexViewController::buttonSelectedWithIndex(int index, KuvSegmentButton& /*segmentButton*/) {
  if (index == 1) platform::Analytics::shared().event("chartsClick", {{"label", "排行榜按钮点击次数"}});
  // The other direction of didselectTab: a button press scrolls the pages. The index is checked
  // before the cast, as a negative one would become a huge page number.
  if (slideSwitchView_ && slideSwitchView_->rootScrollView() && index >= 0) {
    slideSwitchView_->rootScrollView()->setPage(static_cast<size_t>(index), true);
  }
}

void IndexViewController::transferCategoryListData(const std::vector<CategoryItem>& list) {
  // Kept for hot lists made later, which get it through make; those already alive learn of it from
  // the notification below. Its object has to remain a std::vector<CategoryItem>, the type their
  // any_cast asks for.
  categoryList_ = list;
  platform::NotificationCenter::defaultCenter().post(
      platform::Notification{kReceiveCategoryItemListDataNotification, nullptr, list, {}});
}

void IndexViewController::refreshCurrentIndexPage() {
  isRefreshPage_ = true;
  // Rebuilds all pages of the category from scratch. Without a category it shows the failure view
  // instead.
  loadCurrentIndexWithItem(currentCategoryItem_);
  activityRefresh();
}

void IndexViewController::clickToSlider(ui::Control& /*sender*/) {
  if (auto delegate = delegate_.lock()) delegate->clickToLeftSliderPage();
  activityRefresh();
}

void IndexViewController::clickToShowHistory(ui::Control& /*sender*/) {
  customPushViewController(ShellScreens::shared().browsingHistory());
}

std::shared_ptr<ui::View> IndexViewController::failureView() const { return failureView_; }

void IndexViewController::showFailureView() {
  if (!isViewLoaded() || !contentView_) return;
  // Made once and then reused; cleanUpPages only takes it out of its parent, which is why it is
  // positioned and added anew on each call.
  if (!failureView_) {
    const auto weak =
        std::weak_ptr<IndexViewController>(std::static_pointer_cast<IndexViewController>(shared_from_this()));
    // Captures the screen weakly, because the screen itself holds the failure view. A tap does the
    // same as clickToSlider: it asks the delegate for the left slider page and refreshes the
    // activities.
    failureView_ = HomeFailureView::make(kFailureViewTag, kFailureText, [weak] {
      auto self = weak.lock();
      if (!self) return;
      if (auto delegate = self->delegate_.lock()) delegate->clickToLeftSliderPage();
      self->activityRefresh();
    });
  }
  const auto bounds = contentView_->bounds();
  failureView_->setCenter({bounds.width() / 2, bounds.height() / 2});
  contentView_->addSubview(failureView_);
  contentView_->bringSubviewToFront(failureView_.get());
}

void IndexViewController::noNetworkCheck() {
  // The network is checked again here, so a category list that failed for another reason does not
  // raise the no-network notice.
  if (!checkNetIsEnable()) platform::NotificationCenter::defaultCenter().post(MainNoNetTipsNotification);
}

// The activity manager answers with QVActivityShowActivityViewNotificationName when the home has
// banners to show.
void IndexViewController::activityRefresh() {
  if (const auto& activities = RoomActivities::shared().activityManager)
    activities->dealActivityDataRequestType(0, "index");
}

std::shared_ptr<ui::View> IndexViewController::makeBannerView() {
  const auto& activities = RoomActivities::shared().activityManager;
  // The old banner leaves its parent before the new one is made, including when no new one follows
  // because the banner was closed.
  if (bannerView_) bannerView_->removeFromSuperview();
  bannerView_.reset();
  if (!activities || bannerClosed_) return nullptr;
  activities->setDelegate(std::static_pointer_cast<IndexViewController>(shared_from_this()));
  bannerView_ =
      activities->getActivityViewWithFrame({0, 0, ui::Screen::main().bounds().width(), kBannerHeight}, kBannerPosition);
  // Lets hot lists move their failure view to suit the header.
  platform::NotificationCenter::defaultCenter().post(kReceiveBannerRefreshNotification);
  return bannerView_;
}

// Each hot list gets a new banner, or loses its banner when none qualifies any more.
void IndexViewController::giveHotListsBanners() {
  for (const auto& [id, page] : indexControllersDict_) {
    // Pages of other kinds fail the cast and are passed over. A null banner is handed on as well,
    // which is how a header is cleared.
    if (auto hot = std::dynamic_pointer_cast<IndexHotViewController>(page)) hot->setBannerHeader(makeBannerView());
  }
}

void IndexViewController::showBanner() { giveHotListsBanners(); }

void IndexViewController::withdrawBanner() {
  if (!contentView_) return;
  giveHotListsBanners();
  // Brings the tabs back on top after the headers have changed.
  if (slideSwitchView_) view()->bringSubviewToFront(slideSwitchView_.get());
}

void IndexViewController::receiveTapGestureWithItem(const QVActivityItem& item) {
  bannerPopToViewControllerWithItem(item);
}

void IndexViewController::removeBannerViewFromIndexWithDeleteButton() {
  platform::Analytics::shared().event("bannerClick", {{"label", "关闭"}});
  // Set before withdrawBanner, because makeBannerView reads it: from then on it returns null, and
  // the hot lists lose their header.
  bannerClosed_ = true;
  withdrawBanner();
}

void IndexViewController::loadBannerData() { activityRefresh(); }

// Sorts a banner's link by a series of checks, where the first match wins: switch tab, lottery,
// newbie task, the silent activity and last the activity page. The order matters, since the last
// step takes whatever the others let through.
void IndexViewController::bannerPopToViewControllerWithItem(const QVActivityItem& item) {
  const auto& protocol = item.activityWebProtocol;
  // rfind with position 0 tests only the start of the text, so a link that has the prefix further
  // on is ignored.
  if (protocol.rfind(kSchemePrefix, 0) != 0) return;
  const auto link = CustomUrlManager::seperateUrlWithUrl(protocol);
  if (!link || link->customUrlDict.empty()) return;
  const auto& values = link->customUrlDict;
  const auto* target = valueOf(values, CustomUrlKeyTarget);
  // A false result means the link names no tab of this category, and the checks below still get
  // their turn.
  if (link->action == CustomUrlActionSwitchIndexTab && switchToTabOfLink(values)) return;
  if (link->action == CustomUrlActionAccountPage && target && *target == kLotteryTarget) {
    // When no lottery screen is registered nothing opens, but the link counts as dealt with and
    // does not fall through to the activity page.
    if (const auto& lottery = RoomRouter::shared().lottery) customPushViewController(lottery(LotteryRoute{}));
    return;
  }
  const auto* activityIdText = valueOf(values, CustomUrlKeyActivityId);
  // A missing id or one that is not a number becomes 0, which matches none of the special
  // activities.
  const int activityId = activityIdText ? std::atoi(activityIdText->c_str()) : 0;
  // Both values must match: id 11 with target "5" opens the tasks, while id 11 with target "4"
  // goes on to the activity page.
  if (activityId == kNewbieTaskActivity && target && *target == kNewbieTaskTarget) {
    if (const auto& tasks = NewbieTasks::shared()) customPushViewController(tasks->makeNewTaskViewController(), true);
    return;
  }
  if (activityId == kSilentActivity) return;
  const auto* url = valueOf(values, CustomUrlKeyUrl);
  // A link without a url still opens the page, with an empty string; the click is then not
  // recorded below.
  auto page = ShellScreens::shared().activityPage(
      url ? *url : std::string(), item, activityIdText ? std::optional<std::string>(*activityIdText) : std::nullopt,
      std::static_pointer_cast<IndexViewController>(shared_from_this()));
  if (url) platform::Analytics::shared().event("bannerClick", {{"活动web页", activityIdText ? *activityIdText : ""}});
  customPushViewController(page, true);
}

// True means the link is dealt with and nothing else should open, even if the tab could not be
// reached; false lets the caller try other targets.
bool IndexViewController::switchToTabOfLink(const std::map<std::string, std::string>& values) {
  if (!currentCategoryItem_ || !currentCategoryItem_->categoryIndexTabsArray) return false;
  const auto* tabId = valueOf(values, CustomUrlKeyTabId);
  if (!tabId) return false;
  const auto& tabs = *currentCategoryItem_->categoryIndexTabsArray;
  const auto found =
      std::find_if(tabs.begin(), tabs.end(), [&](const IndexTabsItem& tab) { return tab.indexTabs_id == *tabId; });
  if (found == tabs.end()) return false;
  // The position in the array serves as both button index and page index, since buildTabs makes
  // the titles and pages from the same array.
  const auto index = static_cast<int>(found - tabs.begin());
  // A tab the segment bar has no button for is not reached.
  if (!segmentButtonNavigation_ || index >= segmentButtonNavigation_->numberOfButtons()) return true;
  platform::UserInfo info;
  // A key is added only if the link has it, so a listener can tell a missing url or script from an
  // empty one.
  if (const auto* url = valueOf(values, CustomUrlKeyUrl)) info[kNoticeKey_Url] = *url;
  if (const auto* script = valueOf(values, CustomUrlKeyScript)) info[kNoticeKey_JS] = *script;
  // Posted before the switch, so the address is announced ahead of the tab becoming current.
  platform::NotificationCenter::defaultCenter().post(
      platform::Notification{kLoadAppointUrlNotification, nullptr, {}, info});
  segmentButtonNavigation_->setCurrentSelectedIndex(index);
  if (slideSwitchView_ && slideSwitchView_->rootScrollView()) {
    slideSwitchView_->rootScrollView()->setPage(static_cast<size_t>(index), true);
  }
  return true;
}

// Passes a room on to the delegate. Without a target user the one-argument form is called, so that
// the delegate can tell no user from an empty id; without a delegate nothing happens.
void IndexViewController::enterRoom(const std::shared_ptr<QVRoomItem>& room,
                                    const std::optional<std::string>& targetUserID) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (targetUserID) {
    delegate->clickToShowLivePageWithItem(room, *targetUserID);
  } else {
    delegate->clickToShowLivePageWithItem(room);
  }
}
