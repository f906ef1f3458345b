#include "shell/home/IndexViewController.h"

#include "dataservice/QVRoomItem.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/graphics/Font.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyScrollView.h"
#include "platform/ui/Screen.h"
#include "roomkit/RoomActivities.h"
#include "screens/QVSlideSwitchView.h"
#include "screens/ScreenHooks.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellScreens.h"
#include "shell/home/HomeFailureView.h"
#include "shell/home/IndexHotDetailListViewController.h"
#include "shell/home/IndexHotViewController.h"

namespace ui = platform::ui;

namespace {

constexpr ui::Rect kSegmentFrame{74, 30, 172, 26};
const ui::Color kUnselectedTitle{0.33, 0.33, 0.33, 1};

}  // namespace

std::shared_ptr<IndexViewController> IndexViewController::make() {
  auto screen = std::make_shared<IndexViewController>();
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<IndexViewController> weak = screen;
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
  on(QVActivityShowActivityViewNotificationName, &IndexViewController::showBanner);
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
  if (!segmentButtonNavigation_) {
    segmentButtonNavigation_ = KuvSegmentButton::withFrame(kSegmentFrame, 2, KuvSegmentButton::kSingleSelection);
    segmentButtonNavigation_->setButtonsTitle({"热门房间", "推荐主播"}, ui::ControlStateNormal);
    segmentButtonNavigation_->setButtonsFont({ui::Font::systemFont(14), ui::Font::systemFont(14)},
                                             ui::ControlStateNormal);
    segmentButtonNavigation_->setDelegate(std::static_pointer_cast<IndexViewController>(shared_from_this()));
    segmentButtonNavigation_->setHidden(true);
  }
  if (topView_) topView_->addSubview(segmentButtonNavigation_);
  if (!checkNetIsEnable()) showFailureView();
  if (currentCategoryItem_) loadCurrentIndexWithItem(currentCategoryItem_);
  activityRefresh();
}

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
  currentCategoryItem_ = item;
  if (!isViewLoaded()) return;  // viewDidLoad shows it
  if (indexTitleLabel_) indexTitleLabel_->setText(item->categoryName);
  cleanUpPages();
  if (indexTitleLabel_) indexTitleLabel_->setHidden(false);
  if (segmentButtonNavigation_) segmentButtonNavigation_->setHidden(true);
  const auto& type = item->categoryType;
  if (type == "1") {
    if (indexTitleLabel_) indexTitleLabel_->setHidden(true);
    if (segmentButtonNavigation_) {
      segmentButtonNavigation_->setHidden(false);
      segmentButtonNavigation_->setCurrentSelectedIndex(0);
    }
    buildTabs();
  } else if (type == "0" && contentView_) {
    auto list = makeRoomList(*item);
    indexControllersDict_[item->categoryId] = list;
  } else if (type == "2" && contentView_) {
    indexControllersDict_[item->categoryId] = makeWebPage(item->categoryWebPageUrl, 0);
  }
  isRefreshPage_ = false;
}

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
  page->view()->setFrame({0, top, contentView_->bounds().width(), contentView_->bounds().height() - top});
  page->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  addChildViewController(page);
  contentView_->addSubview(page->view());
  contentView_->bringSubviewToFront(page->view().get());
  return page;
}

void IndexViewController::cleanUpPages() {
  if (slideSwitchView_) {
    slideSwitchView_->setSlideSwitchViewDelegate({});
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
  slideSwitchView_ = QVSlideSwitchView::withFrame(contentView_->frame());
  slideSwitchView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view()->addSubview(slideSwitchView_);
  slideSwitchView_->setTitleArray(titles);
  slideSwitchView_->setTabItemNormalColor(kUnselectedTitle);
  auto& skins = KuvSkinManager::sharedManager();
  slideSwitchView_->setShadowImage(skins.imageNamed("index_tabsBtnSelected.png"));
  slideSwitchView_->setTabItemGapImage(skins.imageNamed("message_TimeLineBg.png"));
  slideSwitchView_->setSlideSwitchViewDelegate(std::static_pointer_cast<IndexViewController>(shared_from_this()));
  slideSwitchView_->setTopScrollHeight(0);
  slideSwitchView_->setEnableCircularScroll(false);
  slideSwitchView_->buildUI();
  if (segmentButtonNavigation_) segmentButtonNavigation_->setButtonsTitle(titles, ui::ControlStateNormal);
}

size_t IndexViewController::numberOfTab(QVSlideSwitchView& /*view*/) {
  if (!currentCategoryItem_ || !currentCategoryItem_->categoryIndexTabsArray) return 0;
  return currentCategoryItem_->categoryIndexTabsArray->size();
}

std::shared_ptr<ui::ViewController> IndexViewController::viewOfTab(QVSlideSwitchView& /*view*/, size_t index) {
  if (index >= numberOfTab(*slideSwitchView_)) return nullptr;
  const auto& tab = (*currentCategoryItem_->categoryIndexTabsArray)[index];
  if (const auto it = indexControllersDict_.find(tab.indexTabs_id); it != indexControllersDict_.end()) {
    if (auto hot = std::dynamic_pointer_cast<IndexHotViewController>(it->second)) hot->checkPageDataLoad();
    return it->second;
  }
  std::shared_ptr<BaseUIViewController> page;
  const int layout = std::atoi(tab.indexTabs_layoutType.c_str());
  if (layout == 3) {
    page = ShellScreens::shared().indexWebPage(tab.indexTabs_requestUrl);
  } else if (layout == 1) {
    auto hot = IndexHotViewController::make(nullptr, categoryList_);
    hot->loadIndexPageWithCategoryItem(tab);
    page = hot;
  }
  if (page) indexControllersDict_[tab.indexTabs_id] = page;
  return page;
}

void IndexViewController::panLeftEdge(QVSlideSwitchView& /*view*/, ui::PanGestureRecognizer& pan) {
  if (auto drawer = ScreenHooks::sideDrawerController()) drawer->panGestureCallback(pan);
}

void IndexViewController::didselectTab(QVSlideSwitchView& /*view*/, size_t index) {
  if (segmentButtonNavigation_) segmentButtonNavigation_->setCurrentSelectedIndex(static_cast<int>(index));
  activityRefresh();
}

void IndexViewController::didselectSameTab(QVSlideSwitchView& view, size_t index) { viewOfTab(view, index); }

void IndexViewController::buttonSelectedWithIndex(int index, KuvSegmentButton& /*segmentButton*/) {
  if (index == 1) platform::Analytics::shared().event("chartsClick", {{"label", "排行榜按钮点击次数"}});
  if (slideSwitchView_ && slideSwitchView_->rootScrollView() && index >= 0) {
    slideSwitchView_->rootScrollView()->setPage(static_cast<size_t>(index), true);
  }
}

void IndexViewController::transferCategoryListData(const std::vector<CategoryItem>& list) {
  categoryList_ = list;
  platform::NotificationCenter::defaultCenter().post(
      platform::Notification{kReceiveCategoryItemListDataNotification, nullptr, list, {}});
}

void IndexViewController::refreshCurrentIndexPage() {
  isRefreshPage_ = true;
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
  if (!failureView_) {
    const auto weak =
        std::weak_ptr<IndexViewController>(std::static_pointer_cast<IndexViewController>(shared_from_this()));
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
  if (!checkNetIsEnable()) platform::NotificationCenter::defaultCenter().post(MainNoNetTipsNotification);
}

// The activity manager answers with QVActivityShowActivityViewNotificationName when the home has
// banners to show.
void IndexViewController::activityRefresh() {
  if (const auto& activities = RoomActivities::shared().activityManager)
    activities->dealActivityDataRequestType(0, "index");
}

// The banner, full width and 124 pt high, over the hot lists.
void IndexViewController::showBanner() {
  const auto& activities = RoomActivities::shared().activityManager;
  if (!activities) return;
  for (const auto& [id, page] : indexControllersDict_) {
    if (auto hot = std::dynamic_pointer_cast<IndexHotViewController>(page)) {
      hot->setBannerHeader(
          activities->getActivityViewWithFrame({0, 0, ui::Screen::main().bounds().width(), 124}, "index"));
    }
  }
}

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
