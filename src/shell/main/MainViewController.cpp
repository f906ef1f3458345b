/*
 * Runs the main screen's three tabs and the things that hang over them: the side drawer, the small
 * marks on the bottom bar, the login reminder and the daily popup. A tap on a bottom button is
 * turned from its tag into a row of menuList, whose load or retap method supplies the tab's screen
 * for placeTabScreen to put on top. Tab screens are made on first use and kept. currentMenu_
 * remembers the chosen tab for later appearances and for deciding whether a mark is due.
 * Notifications drive the marks and the login reminder, so instances must come from make, which
 * registers the observers.
 */
#include "shell/main/MainViewController.h"

#include "dataservice/NetConfiguration.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Analytics.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "roomkit/DailyActivity.h"
#include "roomkit/LotteryManager.h"
#include "roomkit/RoomActivities.h"
#include "screens/ScreenHooks.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellScreens.h"
#include "shell/daily/DailyActivityPopup.h"
#include "shell/messages/MessageViewController.h"
#include "shell/messages/NoticeTipsManager.h"
#include "shell/start/PurchaseHooks.h"
#include "shell/terms/GuidanceManager.h"
#include "shell/terms/GuidanceViewController.h"

namespace ui = platform::ui;

namespace {

// Marks are squares of this side, placed in the bottom view's own coordinates: the notice mark
// covers x 146.5 to 156.5.
constexpr double kMarkSide = 10;
struct MarkPlace {
  int tag;
  double x;
  double y;
};
constexpr MarkPlace kMarkPlaces[] = {{MainViewController::kNoticeMarkTag, 146.5, 10.5},
                                     {MainViewController::kVersionMarkTag, 255, 10},
                                     {MainViewController::kTaskMarkTag, 253.5, 10.5}};

}  // namespace

// Ties each tab's menu id, button tag, selected picture and two loaders together. The first loader
// serves a plain tap, the second a double tap. Position in the list is the "index" the other
// methods pass around: tag 102 is found at index 1, which gives menu id 1 and
// loadMessageViewController.
const std::vector<MainViewController::MenuRow>& MainViewController::menuList() {
  static const std::vector<MenuRow> rows = {
      {0, 101, "common_TabIndexMain_selected.png", &MainViewController::loadIndexViewController,
       &MainViewController::refreshIndexViewController},
      {1, 102, "common_TabIndexNotice_selected.png", &MainViewController::loadMessageViewController,
       &MainViewController::refreshMessageViewController},
      {2, 103, "common_TabIndexPersonal_selected.png", &MainViewController::loadPersonalCenterViewController,
       &MainViewController::refreshPersonalCenterViewController},
  };
  return rows;
}

// Setup happens here and not in the constructor, because shared_from_this, which registerObservers
// needs, works only once a shared_ptr owns the object.
std::shared_ptr<MainViewController> MainViewController::make() {
  auto screen = std::make_shared<MainViewController>();
  screen->registerObservers();
  // The unread counter lives for the run from here on.
  NoticeTipsManager::sharedManager()->startTrack();
  // What a purchase left undone (a receipt the service never confirmed, a paid transaction not
  // finished) is delivered at launch, not when a recharge screen happens to open.
  if (const auto& check = PurchaseHooks::shared().checkUncompletedIAP) check();
  // The screen owns the popup and the popup keeps these callbacks, so a strong capture would form
  // a cycle and neither would be freed. Once the screen is gone, the flag reads as false and the
  // other calls through the weak pointer do nothing.
  const std::weak_ptr<MainViewController> weak = screen;
  DailyActivityPopup::Host host;
  host.screen = weak;
  host.isLoadRemindLoginPage = [weak] {
    const auto self = weak.lock();
    return self && self->isLoadRemindLoginPage_;
  };
  host.setLoadRemindLoginPage = [weak](bool on) {
    if (const auto self = weak.lock()) self->isLoadRemindLoginPage_ = on;
  };
  host.setSideMenuEnabled = [weak](bool on) {
    if (const auto self = weak.lock()) self->setSideMenuEnabled(on);
  };
  host.showRemindLoginPage = [weak] {
    if (const auto self = weak.lock()) self->showRemindLoginPage();
  };
  host.isLogin = [] { return UserManager::shareUserManager().isLogin(); };
  screen->dailyPopup_ = DailyActivityPopup::make(std::move(host));
  // Registered after dailyPopup_ is set, since the handler uses it without a null check.
  screen->observers_.push_back(platform::NotificationCenter::defaultCenter().observe(
      ShowDailyActivityNotification, nullptr,
      platform::bindWeak(weak, [](MainViewController& self, const platform::Notification&) {
        self.dailyPopup_->showDailyActivityPage();
      })));
  return screen;
}

MainViewController::MainViewController() : BaseUIViewController(kLayoutName) {}

MainViewController::~MainViewController() = default;

const ui::LayoutBindings& MainViewController::layoutBindings() const {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<MainViewController>()
                                              .outlet("bottomView", &MainViewController::bottomView_)
                                              .outlet("subViewContentView", &MainViewController::subViewContentView_)
                                              .outlet("navBarSelectedImg", &MainViewController::navBarSelectedImg_)
                                              .action("onMenuButtonPressed:", &MainViewController::onMenuButtonPressed);
  return table;
}

// Subscribes the screen to the notifications that change its marks, login state and tips. The
// handlers hold the screen weakly, and the tokens are kept in observers_ with it.
void MainViewController::registerObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto weak = std::static_pointer_cast<MainViewController>(shared_from_this());
  // Wraps the handlers that take no arguments. The member pointer is captured by value because
  // this helper is gone by the time a notification arrives.
  const auto on = [&](const char* name, void (MainViewController::*handler)()) {
    observers_.push_back(center.observe(
        name, nullptr,
        platform::bindWeak(std::weak_ptr<MainViewController>(weak),
                           [handler](MainViewController& self, const platform::Notification&) { (self.*handler)(); })));
  };
  observers_.push_back(center.observe(MessageGotNewMessageNotification, nullptr,
                                      platform::bindWeak(std::weak_ptr<MainViewController>(weak),
                                                         [](MainViewController& self, const platform::Notification&) {
                                                           // Opening the message tab is what clears this mark,
                                                           // so while that tab is current none is raised; it
                                                           // would stay there with the notices already in view.
                                                           if (self.currentMenu_ != 1) self.showMark(kNoticeMarkTag);
                                                         })));
  observers_.push_back(center.observe(CheckNewVersionSuccessNotification, nullptr,
                                      platform::bindWeak(std::weak_ptr<MainViewController>(weak),
                                                         [](MainViewController& self, const platform::Notification&) {
                                                           // Likewise for the personal tab, whose loader
                                                           // removes the version mark.
                                                           if (self.currentMenu_ != 2) self.showMark(kVersionMarkTag);
                                                         })));
  observers_.push_back(center.observe(TaskReveiceNotification, nullptr,
                                      platform::bindWeak(std::weak_ptr<MainViewController>(weak),
                                                         [](MainViewController& self, const platform::Notification&) {
                                                           if (self.currentMenu_ != 1) self.showMark(kTaskMarkTag);
                                                         })));
  observers_.push_back(center.observe(hideTipsViewWithTaskNotification, nullptr,
                                      platform::bindWeak(std::weak_ptr<MainViewController>(weak),
                                                         [](MainViewController& self, const platform::Notification&) {
                                                           self.removeMark(kTaskMarkTag);
                                                         })));
  on(UserLoginSuccessNotification, &MainViewController::userLogStateChanaged);
  on(NSUserLogOutNoticication, &MainViewController::userLogStateChanaged);
  on(platform::UIApplicationWillEnterForegroundNotification, &MainViewController::checkNetState);
  on(MainNoNetTipsNotification, &MainViewController::showNoNetTips);
  on(InitRequestSuccessNotification, &MainViewController::initRequestSuccess);
  on(remindLoginPagePopNotification, &MainViewController::popRemindLoginPage);
  on(LuckyDrawEntranceBadgeShowStateNotification, &MainViewController::setHotBadgeShowState);
  on(GuidanceViewController::kDismissNotification, &MainViewController::guidanceViewPageDismiss);
}

// Gives the tab buttons their selected pictures and a double-tap recogniser. Buttons are looked up
// by tag, and one the layout lacks is skipped.
void MainViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  const auto weak = std::static_pointer_cast<MainViewController>(shared_from_this());
  for (const auto& row : menuList()) {
    auto button = std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(row.buttonTag));
    if (!button) continue;
    const auto selected = KuvSkinManager::sharedManager().imageNamed(row.selectedImage);
    // The combined state gets the picture as well, so a selected button also shows it while
    // pressed.
    button->setImage(selected, ui::ControlStateHighlighted | ui::ControlStateSelected);
    button->setImage(selected, ui::ControlStateSelected);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    // The recogniser does not say which tab it belongs to, so the tag is copied into its handler.
    const int tag = row.buttonTag;
    doubleTap->addTarget(weak,
                         [tag](MainViewController& self, ui::GestureRecognizer&) { self.onMenuButtonDblclicked(tag); });
    button->addGestureRecognizer(doubleTap);
  }
  // showMark drops requests made before the view is loaded, so the badge state is read afresh now
  // that the bottom bar exists.
  setHotBadgeShowState();
}

// Puts the current tab in place on the first appearance and again on each return from another
// screen. The loaders reuse their kept screens, so a return does not rebuild the tab, but it does
// clear that tab's mark and set the drawer gestures again.
void MainViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  const int index = getMenuIndexWithMenuId(currentMenu_);
  if (index < 0) return;
  triggerMenuBtnHightlightStatusWithMenuIndex(index);
  addSubViewWithMenuIndex(index);
}

// Gives the row position for a menu id, or -1 when no row has it; callers test for the negative
// value before indexing the table.
int MainViewController::getMenuIndexWithMenuId(int menuId) {
  const auto& rows = menuList();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].menuId == menuId) return static_cast<int>(i);
  }
  return -1;
}

int MainViewController::getMenuIndexWithMenuBtnTag(int tag) {
  const auto& rows = menuList();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].buttonTag == tag) return static_cast<int>(i);
  }
  return -1;
}

void MainViewController::triggerMenuBtnHightlightStatusWithMenuIndex(int index) {
  // The bounds match the three rows of menuList, so a fourth tab needs this limit raised.
  if (index < 0 || index > 2) return;
  triggerMenuBtnHightlightStatusWithButtonTag(menuList()[static_cast<size_t>(index)].buttonTag);
}

// Selects the button with this tag and deselects the others. With a marker picture in the layout,
// the picture also slides to the chosen button; without one, only the selected states change.
void MainViewController::triggerMenuBtnHightlightStatusWithButtonTag(int tag) {
  for (const auto& row : menuList()) {
    auto button = std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(row.buttonTag));
    if (!button) continue;
    if (row.buttonTag != tag) {
      button->setSelected(false);
      continue;
    }
    if (!navBarSelectedImg_) {
      button->setSelected(true);
      continue;
    }
    auto frame = navBarSelectedImg_->frame();
    // Only x moves, to 2 points left of the button: a button at x 120 puts the marker at 118.
    // Height, width and y stay as laid out.
    frame.origin.x = button->frame().origin.x - 2;
    ui::AnimationParams params;
    params.name = "navBarSelected";
    params.duration = kHighlightSeconds;
    std::weak_ptr<MainViewController> weak = std::static_pointer_cast<MainViewController>(shared_from_this());
    // The slide may outlast the screen, hence the weak pointer, and an unloaded view has no
    // buttons to settle. The selected states of the whole row are set once more for the tab this
    // slide was started for.
    params.completion = [weak, tag](bool) {
      auto self = weak.lock();
      if (!self || !self->isViewLoaded()) return;
      for (const auto& r : menuList()) {
        if (auto b = std::dynamic_pointer_cast<ui::Button>(self->view()->viewWithTag(r.buttonTag))) {
          b->setSelected(r.buttonTag == tag);
        }
      }
    };
    // The animation block holds its own reference to the picture and a copy of the target frame,
    // so it depends on neither the screen nor this loop.
    const auto image = navBarSelectedImg_;
    ui::animate(params, [image, frame] { image->setFrame(frame); });
    button->setSelected(true);
  }
}

// Shows a tab's screen over the content area. It does nothing for a null screen or before the
// layout has supplied the content view.
void MainViewController::placeTabScreen(const std::shared_ptr<BaseUIViewController>& screen) {
  const auto content = subViewContentView();
  if (!screen || !content) return;
  screen->view()->setFrame(content->bounds());
  // The frame above fits the content area only as it is now; the mask lets the tab follow when
  // that area changes size.
  screen->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // Kept screens come through here again and again, so the parent is checked to add each as a
  // child only once.
  if (screen->parentViewController().get() != this) addChildViewController(screen);
  // The other tabs' views stay; the new one goes on top.
  content->addSubview(screen->view());
}

// The index must come from the lookups above: -1 is ignored, and 3 or more would read past the
// table.
void MainViewController::addSubViewWithMenuIndex(int index) {
  if (index < 0) return;
  const auto& row = menuList()[static_cast<size_t>(index)];
  placeTabScreen((this->*row.load)());
}

void MainViewController::dblclickedMenuIndex(int index) {
  if (index < 0) return;
  const auto& row = menuList()[static_cast<size_t>(index)];
  // Calls the row's second loader, which may ask for fresh content, and places whatever screen it
  // returns.
  placeTabScreen((this->*row.retap)());
}

void MainViewController::onMenuButtonPressed(ui::Control& sender) {
  triggerMenuBtnHightlightStatusWithButtonTag(sender.tag());
  const int index = getMenuIndexWithMenuBtnTag(sender.tag());
  if (index < 0) return;
  // Set before the tab loads, so later appearances and the mark observers go by the new tab. A
  // button with tag 103, for example, gives index 2 and menu id 2, and the personal screen is
  // loaded.
  currentMenu_ = menuList()[static_cast<size_t>(index)].menuId;
  addSubViewWithMenuIndex(index);
}

void MainViewController::onMenuButtonDblclicked(int buttonTag) {
  triggerMenuBtnHightlightStatusWithButtonTag(buttonTag);
  const int index = getMenuIndexWithMenuBtnTag(buttonTag);
  if (index < 0) return;
  currentMenu_ = menuList()[static_cast<size_t>(index)].menuId;
  // The plain load comes first, so the retap that follows finds the tab's screen already made. For
  // tag 102 the message screen is created if needed and placed, then asked to fetch its notices.
  addSubViewWithMenuIndex(index);
  dblclickedMenuIndex(index);
}

// Switches the drawer's opening and closing gestures together. Opening or closing it from code
// through setSideMenuClosed does not go by these masks.
void MainViewController::setSideMenuEnabled(bool enabled) {
  const auto drawer = ScreenHooks::sideDrawerController();
  if (!drawer) return;
  drawer->setOpenDrawerGestureModeMask(enabled ? ui::OpenDrawerGestureModeAll : ui::OpenDrawerGestureModeNone);
  drawer->setCloseDrawerGestureModeMask(enabled ? ui::CloseDrawerGestureModeAll : ui::CloseDrawerGestureModeNone);
}

void MainViewController::setSideMenuClosed(bool closed) {
  const auto drawer = ScreenHooks::sideDrawerController();
  if (!drawer) return;
  if (closed) {
    drawer->closeDrawer(true);
  } else {
    drawer->openDrawerSide(ui::DrawerSide::Left, true);
  }
}

// Supplies the index tab, made once with this screen as its delegate. It also sets the drawer
// gestures, which the index tab allows and the other two loaders turn off, so it has an effect
// even when the page already exists.
std::shared_ptr<BaseUIViewController> MainViewController::loadIndexViewController() {
  // Off again while the daily popup shows.
  setSideMenuEnabled(!(dailyPopup_ && dailyPopup_->isShowingDailyActivityPage()));
  if (!indexViewController_) {
    indexViewController_ = IndexViewController::make();
    indexViewController_->setDelegate(std::static_pointer_cast<MainViewController>(shared_from_this()));
  }
  // Asking for the view here loads it, so the page is ready for calls that touch its views, as in
  // didSelectCategoryWithCategoryItem.
  if (const auto content = subViewContentView()) indexViewController_->view()->setFrame(content->bounds());
  return indexViewController_;
}

std::shared_ptr<BaseUIViewController> MainViewController::loadMessageViewController() {
  setSideMenuEnabled(false);
  if (!messageViewController_) messageViewController_ = ShellScreens::shared().messages();
  // Showing the notices settles the mark, which the observer then leaves off while this tab stays
  // current.
  removeMark(kNoticeMarkTag);
  return messageViewController_;
}

std::shared_ptr<BaseUIViewController> MainViewController::loadPersonalCenterViewController() {
  setSideMenuEnabled(false);
  // The app recommendation setting is read only when the screen is made; a later change does not
  // reach the kept screen.
  if (!personalCenterPageController_) {
    personalCenterPageController_ =
        ShellScreens::shared().personalCenter(NetConfiguration::sharedNetConfig().checkIsShowAppRecomment());
  }
  removeMark(kVersionMarkTag);
  return personalCenterPageController_;
}

// Refreshes the page in place when it exists. Otherwise it makes one and returns it without a
// refresh call; after a double tap the load has already run, so the first branch is taken.
std::shared_ptr<BaseUIViewController> MainViewController::refreshIndexViewController() {
  setSideMenuEnabled(true);
  if (indexViewController_) {
    indexViewController_->refreshCurrentIndexPage();
    return indexViewController_;
  }
  indexViewController_ = IndexViewController::make();
  indexViewController_->setDelegate(std::static_pointer_cast<MainViewController>(shared_from_this()));
  return indexViewController_;
}

std::shared_ptr<BaseUIViewController> MainViewController::refreshMessageViewController() {
  setSideMenuEnabled(false);
  if (!messageViewController_) messageViewController_ = ShellScreens::shared().messages();
  // Chosen again: the notices are asked for again.
  if (auto notices = std::dynamic_pointer_cast<MessageViewController>(messageViewController_)) {
    notices->sendNetRequestToServer();
  }
  removeMark(kNoticeMarkTag);
  return messageViewController_;
}

// A double tap asks for nothing more here than a plain tap does.
std::shared_ptr<BaseUIViewController> MainViewController::refreshPersonalCenterViewController() {
  return loadPersonalCenterViewController();
}

// The search is limited to the bottom view, so an equal tag elsewhere on the screen is not
// mistaken for a mark. Null means the mark is not shown or the bar is not there yet.
std::shared_ptr<ui::View> MainViewController::markWithTag(int tag) const {
  return bottomView_ ? bottomView_->viewWithTag(tag) : nullptr;
}

void MainViewController::showMark(int tag) {
  // The mark's presence in the bar is the only record that it is shown, so a repeated request adds
  // no second one. Requests before the view is loaded are dropped, not saved.
  if (!isViewLoaded() || !bottomView_ || markWithTag(tag)) return;
  for (const auto& place : kMarkPlaces) {
    if (place.tag != tag) continue;
    auto mark = std::make_shared<ui::ImageView>(ui::Rect{place.x, place.y, kMarkSide, kMarkSide});
    mark->setImage(KuvSkinManager::sharedManager().imageNamed("common_noticeMark"));
    mark->setTag(tag);
    bottomView_->addSubview(mark);
  }
}

void MainViewController::removeMark(int tag) {
  if (auto mark = markWithTag(tag)) mark->removeFromSuperview();
}

void MainViewController::setHotBadgeShowState() {
  // The personal tab's mark doubles as the lottery's daily badge while its entrance is open.
  const auto lottery = RoomActivities::shared().lotteryManager;
  // The mark needs all three: a lottery manager, an open entrance and a badge state that asks for
  // it. If one fails, the mark is taken away. The task notifications use the same tag, so the
  // latest call decides.
  if (lottery && lottery->isLotteryMeOpen() && lottery->isShowBadgeState()) {
    showMark(kTaskMarkTag);
  } else {
    removeMark(kTaskMarkTag);
  }
}

void MainViewController::clickToLeftSliderPage() { setSideMenuClosed(false); }

// No user is targeted here; the overload below passes one on, and both enter the room by the same
// route.
void MainViewController::clickToShowLivePageWithItem(const std::shared_ptr<QVRoomItem>& item) {
  enterLiveRoomWithRoomItem(item, std::nullopt);
}

void MainViewController::clickToShowLivePageWithItem(const std::shared_ptr<QVRoomItem>& item,
                                                     const std::string& targetUserID) {
  enterLiveRoomWithRoomItem(item, targetUserID);
}

void MainViewController::didSelectCategoryWithCategoryItem(CategoryViewController& drawer,
                                                           const std::optional<CategoryItem>& item) {
  platform::Analytics::shared().event("roomCat", item
                                                     ? std::map<std::string, std::string>{{"label", item->categoryName}}
                                                     : std::map<std::string, std::string>{});
  // Called for its effect: it makes sure indexViewController_ is set before the next lines use it.
  // The returned screen is not placed here.
  loadIndexViewController();
  // The chosen category is handed over before the full list, and the drawer closes last. An empty
  // choice is passed on as it is, after being reported without a label.
  indexViewController_->loadCurrentIndexWithItem(item);
  indexViewController_->transferCategoryListData(drawer.categoryListArray());
  setSideMenuClosed(true);
}

void MainViewController::userLoginSuccessDelegate() { showAutoDismissTextAlert(std::string("登录成功")); }

void MainViewController::initRequestSuccess() {
  if (UserManager::shareUserManager().isLogin()) {
    popRemindLoginPage();
  } else {
    // Cleared first, because showRemindLoginPage returns at once while the flag is set and the
    // reminder would not be pushed.
    isLoadRemindLoginPage_ = false;
    showRemindLoginPage();
  }
}

// Pushes the login reminder unless the flag says it is already up. The flag is shared with the
// daily popup, which reads and sets it through its host. The reminder screen is kept and pushed
// again next time.
void MainViewController::showRemindLoginPage() {
  if (isLoadRemindLoginPage_) return;
  isLoadRemindLoginPage_ = true;
  if (!remindLoginViewController_) {
    remindLoginViewController_ = ShellScreens::shared().remindLogin(
        RemindLoginViewController::PushType::kStartUp, RemindLoginViewController::DragBack::kOff,
        std::static_pointer_cast<MainViewController>(shared_from_this()));
  }
  customPushViewController(remindLoginViewController_, false);
}

void MainViewController::popRemindLoginPage() {
  customPopViewControllerWithLevel(1, false);
  // Cleared before the popup is told, so a popup that asks its host at that moment hears that the
  // reminder is gone.
  isLoadRemindLoginPage_ = false;
  if (dailyPopup_) dailyPopup_->remindLoginPagePopped();
}

// Serves both login and logout, so the state is read from the user manager and not taken from the
// notification.
void MainViewController::userLogStateChanaged() {
  removeMark(kNoticeMarkTag);
  UserManager::shareUserManager().saveLoginTime(UserManager::shareUserManager().isLogin());
  if (dailyPopup_) dailyPopup_->userLogStateChanged();
}

// The guide closed: it counts as shown for this version.
void MainViewController::guidanceViewPageDismiss() {
  // The state is stored only while the guide still counts as needed, so closing it again later
  // writes nothing. The guide's screen is then released.
  const GuidanceManager guidance;
  if (guidance.needShowGuidancePage()) guidance.storageGuidancePlayedState();
  guidanceViewController_.reset();
}

// Runs on each return to the foreground and only shows the tip; nothing is loaded again from here.
void MainViewController::checkNetState() {
  if (!checkNetIsEnable()) showNoNetTips();
}

void MainViewController::showNoNetTips() { showAutoDismissTextAlert(std::string(kNoNetworkTip)); }
