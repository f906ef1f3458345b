/*
 * Shows a new account with its tips and, above them, a carousel of banners fetched from the
 * service. The list is requested when the view has loaded, is filtered into items, pictures and
 * views that share one index, and then sets the newbie-task flags. The carousel is built at once
 * but joins the view only when a picture has loaded; closing it moves the content up. Tapping a
 * banner follows its link. The enter button reads the flags to choose between the task screen and
 * popping back several levels.
 */
#include "account/RegisteredSuccessViewController.h"

#include <any>

#include "account/AccountNotifications.h"
#include "account/AccountTasks.h"
#include "account/CommonWebViewController.h"
#include "dataservice/HomeIndexRequests.h"
#include "foundation/CustomUrlManager.h"
#include "platform/Analytics.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/NavigationController.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"

namespace ui = platform::ui;
using SuccessScreen = RegisteredSuccessViewController;

namespace {
constexpr double kSideMargin = 6;
constexpr double kCarouselTop = 70;
constexpr double kContentTopWithBanner = 220;
constexpr double kContentTopWithoutBanner = 71;
constexpr double kContentInsetWithoutBanner = 70;
constexpr char kLinkScheme[] = "kuvkuv";
constexpr double kCloseSize = 24;
}  // namespace

std::shared_ptr<SuccessScreen> SuccessScreen::make(const std::string& account, const std::string& tips) {
  return std::make_shared<SuccessScreen>(account, tips);
}

SuccessScreen::RegisteredSuccessViewController(std::string account, std::string tips)
    : BaseUIViewController(kLayoutName), userAccount_(std::move(account)), tips_(std::move(tips)) {}

SuccessScreen::~RegisteredSuccessViewController() {
  if (bannerImageView_) bannerImageView_->setDownloadDelegate({});
}

const ui::LayoutBindings& SuccessScreen::layoutBindings() const {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<SuccessScreen>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("accountTV", &SuccessScreen::accountTV)
                                              .outlet("tipsTV", &SuccessScreen::tipsTV)
                                              .outlet("contentView", &SuccessScreen::contentView)
                                              .action("enterKuvKuvButton:", &SuccessScreen::enterKuvKuvButton)
                                              .action("cancelAdvertisement:", &SuccessScreen::cancelAdvertisement);
  return table;
}

void SuccessScreen::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  const auto self = std::static_pointer_cast<SuccessScreen>(shared_from_this());
  // A failed request closes the banner area with true: no carousel exists yet, but the content
  // still has to move to its place without a banner.
  HomeIndexRequests::requestIndexBannerInfoDataWithTarget(
      self, platform::bindWeak(self, &SuccessScreen::activitySucceeded),
      platform::bindWeak(self, [](SuccessScreen& s, const ResponsePtr&) { s.closeBannerArea(true); }));
}

void SuccessScreen::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  if (accountTV) accountTV->setText(userAccount_);
  if (tipsTV) tipsTV->setText(tips_);
  // While this screen shows, a drag back would uncover the page below, whereas the enter button
  // pops several levels at once. viewWillDisappear restores the setting.
  setNavigationControllerDragEnabled(false);
}

void SuccessScreen::viewWillDisappear(bool animated) {
  BaseUIViewController::viewWillDisappear(animated);
  setNavigationControllerDragEnabled(true);
}

// The pointer form of any_cast gives null for an entry of another type, which is skipped instead
// of throwing. A null response or one without an array goes on as an empty list.
void SuccessScreen::activitySucceeded(const ResponsePtr& response) {
  std::vector<QVActivityItem> list;
  if (response && response->returnDataArray) {
    for (const auto& value : *response->returnDataArray) {
      if (const auto* item = std::any_cast<QVActivityItem>(&value)) list.push_back(*item);
    }
  }
  activitiesArrived(list);
}

// The order matters: evaluateTaskConditions reads the items that filterBanners leaves in
// indexBannerItemArray_.
void SuccessScreen::activitiesArrived(const std::vector<QVActivityItem>& list) {
  bannerArray_ = list;
  filterBanners();
  evaluateTaskConditions();
}

void SuccessScreen::filterBanners() {
  indexBannerItemArray_.clear();
  bannerImageArray_.clear();
  for (const auto& item : bannerArray_) {
    // Items and pictures are appended together after this test, which keeps one index valid for
    // both arrays.
    if (item.activityPosition != "reg_success" || item.activityIsQualif != "1") continue;
    indexBannerItemArray_.push_back(item);
    bannerImageArray_.push_back(item.activityImage);
    AsyncImageView::preloadImageWithUrlList(bannerImageArray_, true, true);
  }
  if (!indexBannerItemArray_.empty()) {
    buildCarousel();
  } else if (carousel_) {
    closeBannerArea(false);
  }
}

void SuccessScreen::buildCarousel() {
  const double width = view()->bounds().size.width;
  const auto self = std::static_pointer_cast<SuccessScreen>(shared_from_this());
  bannerViews_.clear();
  for (size_t i = 0; i < bannerImageArray_.size(); ++i) {
    // On a 320 point wide view the third banner (i = 2) lies at x = 640 and is 308 wide, the width
    // less a margin of 6 on both sides.
    auto banner = std::make_shared<AsyncImageView>(
        ui::Rect{static_cast<double>(i) * width, 0, width - 2 * kSideMargin, kBannerHeight});
    banner->setDownloadDelegate(self);
    banner->loadImageByImageViewWithUrl(bannerImageArray_[i], true, true);
    banner->setTag(kFirstBannerTag + static_cast<int>(i));
    banner->setUserInteractionEnabled(true);
    bannerImageView_ = banner;
    bannerViews_.push_back(banner);
  }
  // A carousel takes its page count once, so a new list of banners gets a new carousel, in the
  // old one's place when that was shown.
  const auto old = carousel_;
  carousel_ = makeCarousel();
  if (old && old->superview()) {
    old->superview()->insertSubviewAbove(carousel_, old.get());
    old->removeFromSuperview();
  }
}

// The closures hold the screen weakly: it owns the carousel, and a strong hold would keep the two
// alive for ever.
std::shared_ptr<QVScrollView> SuccessScreen::makeCarousel() {
  const double width = view()->bounds().size.width;
  auto carousel =
      QVScrollView::make(ui::Rect{kSideMargin, kCarouselTop, width - 2 * kSideMargin, kBannerHeight}, kPageSeconds);
  carousel->setTag(kCarouselTag);
  if (const auto pages = carousel->scrollView()) pages->setDirectionalLockEnabled(true);
  const std::weak_ptr<SuccessScreen> weak = std::static_pointer_cast<SuccessScreen>(shared_from_this());
  carousel->setFetchContentViewAtIndex([weak](int index) -> std::shared_ptr<ui::View> {
    const auto s = weak.lock();
    // bannerViews_ may have been refilled since this carousel was made, so the index is checked
    // against its present size, while the page count below stays fixed.
    if (!s || index < 0 || static_cast<size_t>(index) >= s->bannerViews_.size()) return nullptr;
    return s->bannerViews_[static_cast<size_t>(index)];
  });
  const int count = static_cast<int>(bannerImageArray_.size());
  carousel->setTotalPagesCount([count] { return count; });
  carousel->setTapActionBlock([weak](int page) {
    const auto s = weak.lock();
    if (s && page >= 0 && static_cast<size_t>(page) < s->indexBannerItemArray_.size()) {
      s->bannerPopToViewControllerWithItem(s->indexBannerItemArray_[static_cast<size_t>(page)]);
    }
  });
  // The banner's close control, over its top right corner and above the pages.
  auto close =
      std::make_shared<ui::Button>(ui::Rect{carousel->bounds().size.width - kCloseSize - 4, 4, kCloseSize, kCloseSize});
  close->setTitle("×", ui::ControlStateNormal);
  close->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  close->setBackgroundColor(ui::Color{0, 0, 0, 0.45});
  close->setCornerRadius(kCloseSize / 2);
  close->addAction(
      "cancelAdvertisement:",
      [weak](ui::Control&) {
        if (const auto s = weak.lock()) s->cancelAdvertisement();
      },
      ui::ControlEventTouchUpInside);
  carousel->addSubview(close);
  return carousel;
}

void SuccessScreen::asyncImageViewLoadingFinish(AsyncImageView& /*view*/) { showBannerArea(); }

void SuccessScreen::asyncImageViewLoadingFail(int32_t /*code*/, const std::string& /*url*/) { closeBannerArea(false); }

// A loaded picture calls this, but the superview test lets only the first add the carousel. After
// a close carousel_ is null and a late picture changes nothing. On a view 568 high the content
// then starts at 220 and is 348 high.
void SuccessScreen::showBannerArea() {
  if (!carousel_ || carousel_->superview() == view()) return;
  const auto content = contentView;
  const double height = view()->bounds().size.height;
  ui::animate(kMoveSeconds, [content, height] {
    if (content)
      content->setFrame({0, kContentTopWithBanner, content->frame().size.width, height - kContentTopWithBanner});
  });
  view()->addSubview(carousel_);
}

// With false this acts only when there is a carousel; with true the content moves up regardless,
// as after a failed request or a tap on the close button.
void SuccessScreen::closeBannerArea(bool evenWithoutCarousel) {
  if (!carousel_ && !evenWithoutCarousel) return;
  const auto content = contentView;
  const auto carousel = carousel_;
  // Cleared before the animation, so a second close or a late picture finds none, while the local
  // copy keeps the view until the completion removes it.
  carousel_ = nullptr;
  const double height = view()->bounds().size.height;
  ui::animate(
      kMoveSeconds,
      [content, height] {
        if (content) {
          content->setFrame(
              {0, kContentTopWithoutBanner, content->frame().size.width, height - kContentInsetWithoutBanner});
        }
      },
      [carousel](bool) {
        if (carousel) carousel->removeFromSuperview();
      });
}

void SuccessScreen::cancelAdvertisement() {
  platform::Analytics::shared().event("bannerClick", {{"label", "关闭"}});
  closeBannerArea(true);
}

// An empty list returns before the reset and keeps the earlier flags. Otherwise
// isMeetTaskConditions becomes true exactly when a kept item has the newbie activity's id, and the
// first such item ends the search. The second flag is only raised here, not cleared.
void SuccessScreen::evaluateTaskConditions() {
  if (indexBannerItemArray_.empty()) return;
  auto& tasks = accountNewbieTasks();
  tasks.setIsMeetTaskConditions(false);
  for (const auto& item : indexBannerItemArray_) {
    if (item.activityId != kNewbieActivityId) continue;
    tasks.setIsMeetTaskConditions(true);
    if (item.activityTaskFlag == "1") tasks.setIsShowUserTaskEnter(true);
    break;
  }
}

void SuccessScreen::bannerPopToViewControllerWithItem(const QVActivityItem& item) {
  const std::string& link = item.activityWebProtocol;
  // rfind with position 0 can match only at the very beginning, so this is a starts-with test;
  // other links are ignored.
  if (link.rfind(kLinkScheme, 0) != 0) return;
  const auto parsed = CustomUrlManager::seperateUrlWithUrl(link);
  if (!parsed || parsed->customUrlDict.empty()) return;
  const auto& keys = parsed->customUrlDict;
  const auto text = [&keys](const char* key) -> std::optional<std::string> {
    const auto it = keys.find(key);
    return it == keys.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  const auto url = text("3");
  const auto activityId = text("18");
  const auto target = text("21");
  int activityNumber = 0;
  try {
    // stoi throws on text without a leading number or out of range, and both count as 0, like a
    // missing id.
    activityNumber = activityId ? std::stoi(*activityId) : 0;
  } catch (...) {
    activityNumber = 0;
  }
  // An id of 26 opens the web page, as does 0; 3 opens the newbie-task screen when the target is 5
  // and otherwise does nothing.
  if (activityNumber != 3) {
    auto page = CommonWebViewController::make(url.value_or(""), item, activityId);
    if (url) platform::Analytics::shared().event("bannerClick", {{"活动web页", activityId.value_or("")}});
    customPushViewController(page);
  } else if (target == "5") {
    customPushViewController(accountNewbieTasks().makeNewTaskViewController());
  }
}

void SuccessScreen::enterKuvKuvButton() {
  KUV_ASSERT_MAIN_THREAD();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(RegisterSuccessFromDrawPrizeView);
  auto& tasks = accountNewbieTasks();
  if (tasks.isMeetTaskConditions()) {
    // The flag is set before the posts, so their observers already find it.
    tasks.setIsHasNotReceive(true);
    center.post(showReceiveButtonNotification);
    center.post(TaskReveiceNotification);
    showNewTaskScreen();
    return;
  }
  const auto keep = shared_from_this();
  // A popViewLevel_ of 2 pops two levels and any other value three.
  customPopViewControllerWithLevel(popViewLevel_ == 2 ? 2 : 3, true);
}

void SuccessScreen::showNewTaskScreen() {
  // The task screen already on the root stack is brought forward; without one a new one opens.
  auto& tasks = accountNewbieTasks();
  if (const auto root = ScreenHooks::rootNavigationController()) {
    for (const auto& screen : root->viewControllers()) {
      if (screen && tasks.isNewTaskScreen(*screen)) {
        // This pop can remove the screen itself, hence keep, and it changes the stack being
        // searched, hence the immediate return.
        const auto keep = shared_from_this();
        root->popToViewController(screen.get(), true);
        return;
      }
    }
  }
  customPushViewController(tasks.makeNewTaskViewController());
}
