/*
 * Runs the personal page: avatar, name, coin balance, reward button and a short menu, each in a
 * guest and a logged-in form. applyLoginState records the login state and picks the layout; after
 * a login the user info is requested, and its success starts the wealth request. Notifications for
 * login, recharge, nickname, tasks and lottery come back into the same methods that viewDidLoad
 * and the buttons use. The lottery's two flags live in the view model, whose observers refresh the
 * menu. Outlets may be null before loading and after unloading, so the handlers test them before
 * use. Instances have to come from make, which connects the observers after construction.
 */
#include "account/personal/PersonalCenterPageController.h"

#include <functional>
#include <map>
#include <string_view>

#include "account/AccountNotifications.h"
#include "account/AccountScreens.h"
#include "account/personal/PersonalHomeTableCell.h"
#include "dataservice/BalanceNotifications.h"
#include "dataservice/DataCenter.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "dataservice/WealthItem.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/LayoutBindings.h"
#include "roomkit/LotteryManager.h"
#include "roomkit/NewTaskManager.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomNotifications.h"
#include "roomkit/RoomRouter.h"

namespace ui = platform::ui;

namespace {
constexpr char kPersonalCentreHeaderBackground[] = "personal_userInfoBg@2x.jpg";
constexpr char kPersonalCentreLoginHeader[] = "personal_login_header";
constexpr char kPersonalCentreLoginHeaderPressed[] = "personal_login_header_highlight";
constexpr ui::Size kPersonalCentreContentSize{320, 504};
constexpr ui::Rect kPersonalCentreMenuFrame{0, 234, 320, 132};
// The avatar and its ring while logged in, the default avatar's place while logged out, and the
// round picture inside the ring.
constexpr ui::Rect kPersonalCentreRingFrame{122, 10, 78, 78};
// Same left edge and size as the ring, but 25 points lower (y 35 instead of 10), so logging in
// moves the avatar up.
constexpr ui::Rect kPersonalCentreLoggedOutFrame{122, 35, 78, 78};
// Sits inside the 78-point ring with 8.5 points free on the left (130.5 - 122) and 9.5 at the top
// (19.5 - 10). Change it together with the ring's frame.
constexpr ui::Rect kPersonalCentrePictureFrame{130.5, 19.5, 60, 60};
// Half of the 60-point picture would be 30; 29 leaves the picture one point short of a full
// circle.
constexpr double kPersonalCentrePictureRadius = 29;
// In the reward button's coordinates. The mark spans y -7 to 3, so it sticks out 7 points above
// the button and would be cut there if the button clipped its subviews.
constexpr ui::Rect kPersonalCentreTipMarkFrame{60, -7, 10, 10};
constexpr char kPersonalCentreMineEvent[] = "mineFunction";

// Menu taps, login and logout share this one event and are told apart by the label alone.
void personalCentreMineEvent(const std::string& label) {
  platform::Analytics::shared().event(kPersonalCentreMineEvent, {{"label", label}});
}

std::shared_ptr<LotteryManager> personalCentreLottery() { return RoomActivities::shared().lotteryManager; }
}  // namespace

// Builds in two steps because self() relies on shared_from_this, which throws std::bad_weak_ptr
// while the constructor is still running. The model is observed before the lottery state is first
// read, so that first read already passes through the observers; the table does not exist yet, and
// they do nothing then.
std::shared_ptr<PersonalCenterPageController> PersonalCenterPageController::make(bool isShowRecomment) {
  auto screen = std::make_shared<PersonalCenterPageController>(isShowRecomment);
  screen->observeNotifications();
  screen->observeModel();
  screen->readLotteryState();
  return screen;
}

PersonalCenterPageController::PersonalCenterPageController(bool isShowRecomment)
    : BaseUIViewController(kLayoutName), isShowRecomment_(isShowRecomment) {}

// Detaches the avatar and the table, since a view that something else still holds may outlive the
// screen. Code called from here must not use self(): the last shared owner is gone and
// shared_from_this would throw.
PersonalCenterPageController::~PersonalCenterPageController() {
  cancelRequests();
  if (headerIcon) headerIcon->setDelegate({});
  if (personalTableView) {
    personalTableView->setDataSource({});
    personalTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>());
  }
}

// The static cast is unchecked; it holds because the object behind shared_from_this is this very
// class or one derived from it. Call it only on an instance owned by a shared_ptr.
std::shared_ptr<PersonalCenterPageController> PersonalCenterPageController::self() {
  return std::static_pointer_cast<PersonalCenterPageController>(shared_from_this());
}

// Ties the layout's names to members and handlers, with the base class's bindings included. The
// strings are what the layout is matched by, odd capitals and trailing colons included, so
// renaming a member must leave its string alone. The table is a function static, built at the
// first call and shared by all instances.
const ui::LayoutBindings& PersonalCenterPageController::layoutBindings() const {
  using S = PersonalCenterPageController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("backgroundScrollView", &S::backgroundScrollView)
                                              .outlet("personalViewBg", &S::personalViewBg)
                                              .outlet("headerIcon", &S::headerIcon)
                                              .outlet("headerIconImageView", &S::headerIconImageView)
                                              .outlet("loginButton", &S::loginButton)
                                              .outlet("loginGearBtn", &S::loginGearBtn)
                                              .outlet("loginBgView", &S::loginBgView)
                                              .outlet("rechargeButton", &S::rechargeButton)
                                              .outlet("vipCenterButton", &S::vipCenterButton)
                                              .outlet("userNameLabel", &S::userNameLabel)
                                              .outlet("userIDLabel", &S::userIDLabel)
                                              .outlet("logoutView", &S::logoutView)
                                              .outlet("logoutButton", &S::logoutButton)
                                              .outlet("coinImageView", &S::coinImageView)
                                              .outlet("userWealthLabel", &S::userWealthLabel)
                                              .outlet("personalTableView", &S::personalTableView)
                                              .outlet("loadUserInfoButton", &S::loadUserInfoButton)
                                              .outlet("loadUserWealthButton", &S::loadUserWealthButton)
                                              .outlet("userInfoBgView", &S::userInfoBgView)
                                              .outlet("receiveBtn", &S::receiveBtn)
                                              .action("LoginButtonEvent:", &S::loginButtonEvent)
                                              .action("onclickedgearBtn:", &S::onclickedgearBtn)
                                              .action("RechargerButtonEvent:", &S::rechargerButtonEvent)
                                              .action("VIPCenterButtonEvent:", &S::vipCenterButtonEvent)
                                              .action("LogoutButtonEvent:", &S::logoutButtonEvent)
                                              .action("loadUserInfoButtonEvent:", &S::loadUserInfoButtonEvent)
                                              .action("loadUserWealthButtonEvent:", &S::loadUserWealthButtonEvent)
                                              .action("receiveBtnClick:", &S::receiveBtnClick);
  return table;
}

void PersonalCenterPageController::observeNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<PersonalCenterPageController> weak = self();
  // Registers a handler without arguments: the notification's content is dropped, and each handler
  // reads the current state from its source instead. The weak pointer lets the registration exist
  // without keeping the screen alive.
  const auto on = [&](const char* name, void (PersonalCenterPageController::*handler)()) {
    observers_.push_back(center.observe(
        name, nullptr,
        platform::bindWeak(
            weak, [handler](PersonalCenterPageController& s, const platform::Notification&) { (s.*handler)(); })));
  };
  on(UserLoginSuccessNotification, &PersonalCenterPageController::userLoginSuccessDelegate);
  // A changed balance and a finished recharge ask for the wealth alone; the name and avatar are
  // left as they are.
  on(onReceivedUserWealthChangedNotification, &PersonalCenterPageController::requestUserWealth);
  on(UserModifyNickNameSuccessNotification, &PersonalCenterPageController::nicknameChanged);
  on(kCommonRechargeFinishdeNotification, &PersonalCenterPageController::requestUserWealth);
  on(TaskReveiceLiteralNotification, &PersonalCenterPageController::createIcon);
  on(hideTipsWithTaskStatusNotification, &PersonalCenterPageController::removeTipsView);
  on(showReceiveButtonNotification, &PersonalCenterPageController::showReceiveButton);
  // Both lottery notifications lead to one method that reads both flags again, so it does not
  // matter which of them arrives first.
  on(MeLuckyDrawEntranceStateChangedNotification, &PersonalCenterPageController::readLotteryState);
  on(LuckyDrawEntranceBadgeShowStateNotification, &PersonalCenterPageController::readLotteryState);
}

void PersonalCenterPageController::observeModel() {
  const std::weak_ptr<PersonalCenterPageController> weak = self();
  // The row count follows the switch; the hot mark follows the badge.
  observers_.push_back(model_.lotteryOpen.observe([weak](bool) {
    if (const auto s = weak.lock(); s && s->personalTableView) s->personalTableView->reloadData();
  }));
  observers_.push_back(model_.lotteryBadge.observe([weak](bool) {
    if (const auto s = weak.lock()) s->setHotImageViewShowState();
  }));
}

// Copies the lottery manager's two flags into the model; without a manager both become false. The
// switch is set before the badge because the badge's observer ends in setHotImageViewShowState,
// which returns early while lotteryOpen is false. In the reverse order a badge arriving together
// with the switch would be tested against the old switch value.
void PersonalCenterPageController::readLotteryState() {
  const auto lottery = personalCentreLottery();
  model_.lotteryOpen.set(lottery && lottery->isLotteryMeOpen());
  model_.lotteryBadge.set(lottery && lottery->isShowBadgeState());
}

void PersonalCenterPageController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  if (const auto background = userInfoBgView.lock()) {
    background->setImage(KuvSkinManager::sharedManager().imageNamed(kPersonalCentreHeaderBackground));
  }
  if (headerIcon) headerIcon->setDelegate(self());
  if (backgroundScrollView) backgroundScrollView->setContentSize(kPersonalCentreContentSize);
  if (personalTableView) {
    personalTableView->setFrame(kPersonalCentreMenuFrame);
    personalTableView->setRowHeight(kRowHeight);
    personalTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    personalTableView->setScrollEnabled(false);
    personalTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
    personalTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
  }
  // The layout comes before the request: for a guest it cancels whatever requests are pending, and
  // for a user it puts the login views in place before requestUserInfo shows its loading button.
  applyLoginState(UserManager::shareUserManager().isLogin());
  if (isLogin()) requestUserInfo();
  // Notifications that came before the view was loaded found no reward button to change, so its
  // state is worked out once here.
  showReceiveButton();
}

void PersonalCenterPageController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  // Asks for the picture again each time the screen appears, so a background that the skin manager
  // has since changed is picked up without reloading the view.
  if (const auto background = userInfoBgView.lock()) {
    background->setImage(KuvSkinManager::sharedManager().imageNamed(kPersonalCentreHeaderBackground));
  }
}

// Drops the strong outlets so the unloaded views can be freed. userInfoBgView and receiveBtn are
// missing from the list because they are weak and expire by themselves. Pending requests are not
// cancelled here, so an answer may find the outlets null.
void PersonalCenterPageController::viewDidUnload() {
  for (auto* outlet : {&personalViewBg, &loginBgView, &logoutView}) *outlet = nullptr;
  for (auto* outlet : {&loginButton, &loginGearBtn, &rechargeButton, &vipCenterButton, &logoutButton,
                       &loadUserInfoButton, &loadUserWealthButton}) {
    *outlet = nullptr;
  }
  for (auto* outlet : {&userNameLabel, &userIDLabel, &userWealthLabel}) *outlet = nullptr;
  backgroundScrollView = nullptr;
  headerIcon = nullptr;
  headerIconImageView = nullptr;
  coinImageView = nullptr;
  personalTableView = nullptr;
  BaseUIViewController::viewDidUnload();
}

// ---- Layouts ---------------------------------------------------------------------------------------

void PersonalCenterPageController::applyLoginState(bool login) {
  model_.isLogin.set(login);
  if (isViewLoaded()) showLayoutWithLoginState(login);
}

void PersonalCenterPageController::showLayoutWithLoginState(bool login) {
  if (login) {
    addLayoutUnderLogin();
  } else {
    addLayoutUnderLogout();
  }
}

// May be called repeatedly: the two views are added only while neither is in its parent, and
// logging out takes both away, so they come and go as a pair. The avatar gets the ring's full
// frame for now; userInfoSucceeded later shrinks it to the picture's frame. The login button
// leaves its parent but stays held by its outlet, ready for the next logout.
void PersonalCenterPageController::addLayoutUnderLogin() {
  if (personalViewBg && loginBgView && backgroundScrollView && logoutView &&
      loginBgView->superview() != personalViewBg && logoutView->superview() != backgroundScrollView) {
    personalViewBg->addSubview(loginBgView);
    backgroundScrollView->addSubview(logoutView);
  }
  if (loginGearBtn) loginGearBtn->setHidden(false);
  if (headerIcon) headerIcon->setFrame(kPersonalCentreRingFrame);
  if (loginButton) loginButton->removeFromSuperview();
}

void PersonalCenterPageController::addLayoutUnderLogout() {
  // Comes first so that an answer for the previous user does not fill in a name, avatar or balance
  // on the guest layout.
  cancelRequests();
  if (headerIcon) {
    headerIcon->setFrame(kPersonalCentreLoggedOutFrame);
    // Undoes the rounding from userInfoSucceeded. Without this the default avatar would keep the
    // 29-point corners after a logout.
    headerIcon->setCornerRadius(0);
    const auto& skin = KuvSkinManager::sharedManager();
    headerIcon->setButtonBackground(skin.imageNamed(kPersonalCentreLoginHeader),
                                    skin.imageNamed(kPersonalCentreLoginHeaderPressed));
    // A guest's tap on the default avatar asks to log in.
    headerIcon->setUserInteractionEnabled(true);
  }
  if (headerIconImageView) {
    headerIconImageView->setFrame(kPersonalCentreLoggedOutFrame);
    headerIconImageView->setHidden(true);
  }
  if (loginGearBtn) loginGearBtn->setHidden(true);
  if (personalViewBg && loginButton && loginButton->superview() != personalViewBg) {
    personalViewBg->addSubview(loginButton);
  }
  if (loginBgView) loginBgView->removeFromSuperview();
  if (logoutView) logoutView->removeFromSuperview();
}

// ---- Requests ----------------------------------------------------------------------------------------

void PersonalCenterPageController::cancelRequests() {
  for (const int32_t id : requestIds_) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(id);
  requestIds_.clear();
}

// One button serves as progress text and as retry: requestUserInfo shows it disabled with the
// loading title, and a failure shows it enabled with the reload title. Success hides it. A null
// button is accepted.
void PersonalCenterPageController::showReloadButton(ui::Button* button, const char* title, bool enabled) {
  if (!button) return;
  button->setHidden(false);
  button->setEnabled(enabled);
  button->setTitle(std::string(title), ui::ControlStateNormal);
}

// Runs after loading while logged in, after a login, after a nickname change and on the reload
// button. Success also triggers the wealth request, so each of these refreshes the balance too.
void PersonalCenterPageController::requestUserInfo() {
  showReloadButton(loadUserInfoButton.get(), kLoadingInfo, false);
  const auto s = self();
  requestIds_.push_back(UserCenterRequests::sendUserInfoRequestWithTarget(
      s, platform::bindWeak(s, [](PersonalCenterPageController& c, const ResponsePtr&) { c.userInfoSucceeded(); }),
      platform::bindWeak(s, [](PersonalCenterPageController& c, const ResponsePtr&) { c.userInfoFailed(); }), false));
}

// Ignores the response and reads the record from UserManager. With no record, the name and ID
// become blank and the avatar keeps its picture and frame, while the ring is still shown and the
// wealth is still requested.
void PersonalCenterPageController::userInfoSucceeded() {
  if (loadUserInfoButton) loadUserInfoButton->setHidden(true);
  // Lifts the block that an earlier userInfoFailed put on avatar taps.
  if (headerIcon) headerIcon->setUserInteractionEnabled(true);
  requestUserWealth();
  const auto user = UserManager::shareUserManager().userItem();
  if (headerIcon && user) {
    // The default avatar stands in until the picture came, and for a user without one.
    const auto defaultHead = KuvSkinManager::sharedManager().imageNamed(kPersonalCentreLoginHeader);
    if (user->userIcon.empty()) {
      headerIcon->setButtonBackground(defaultHead);
    } else {
      headerIcon->loadImageWithUrl(user->userIcon, defaultHead, true, true);
    }
    // The two frames part here: the avatar shrinks from the 78-point ring frame to the 60-point
    // picture, and headerIconImageView takes the ring frame around it. Clipping has to be on for
    // the corner radius to cut the picture.
    headerIcon->setFrame(kPersonalCentrePictureFrame);
    headerIcon->setClipsToBounds(true);
    headerIcon->setCornerRadius(kPersonalCentrePictureRadius);
  }
  if (headerIconImageView) {
    headerIconImageView->setFrame(kPersonalCentreRingFrame);
    headerIconImageView->setHidden(false);
  }
  if (userIDLabel) userIDLabel->setText(user ? "ID:" + user->userID : "");
  if (userNameLabel) userNameLabel->setText(user ? user->userName : "");
}

// Puts back the default avatar and blocks taps on it, leaving the reload button as the way on.
// Taps return with the next success or with the guest layout. The alert is shown over
// personalViewBg, or over the whole view when that outlet is null.
void PersonalCenterPageController::userInfoFailed() {
  showReloadButton(loadUserInfoButton.get(), kReloadInfo, true);
  showAutoDismissTextAlert(std::string(kInfoFailed), personalViewBg ? personalViewBg : view());
  if (headerIcon) {
    headerIcon->setButtonBackground(KuvSkinManager::sharedManager().imageNamed(kPersonalCentreLoginHeader));
    headerIcon->setUserInteractionEnabled(false);
  }
  if (userNameLabel) userNameLabel->setText("");
  if (userIDLabel) userIDLabel->setText("");
}

void PersonalCenterPageController::requestUserWealth() {
  const auto s = self();
  requestIds_.push_back(UserCenterRequests::getUserWealthRequestWithTarget(
      s, platform::bindWeak(s, &PersonalCenterPageController::wealthSucceeded),
      platform::bindWeak(s, [](PersonalCenterPageController& c, const ResponsePtr&) { c.wealthFailed(); })));
}

void PersonalCenterPageController::wealthSucceeded(const ResponsePtr& response) {
  if (loadUserWealthButton) loadUserWealthButton->setHidden(true);
  // The first entry counts, and only if it holds a WealthItem: any_cast on a pointer gives null
  // for another type instead of throwing. With a missing, empty or different entry the label keeps
  // its previous text, though the reload button is already hidden.
  const auto* wealth = response->returnDataArray && !response->returnDataArray->empty()
                           ? std::any_cast<WealthItem>(&response->returnDataArray->front())
                           : nullptr;
  if (!wealth || !userWealthLabel) return;
  userWealthLabel->setText(PersonalCenterViewModel::wealthText(wealth->kuvCoin));
  if (!coinImageView) return;
  // A label that is not on screen measures the text, so the visible one keeps its frame. Its font
  // size must match the visible label's, or the coin would be placed for a different text width.
  ui::Label measure;
  measure.setFont(ui::Font::systemFont(kWealthFontSize));
  measure.setText(userWealthLabel->text());
  const double width = measure.sizeThatFits(kWealthMeasureBox).width;
  ui::Rect frame = coinImageView->frame();
  // Only the x position moves, worked out from the text's width and the coin's own width; y and
  // size stay as the layout gave them. The coin is unhidden after the move, so it does not first
  // appear in its old place.
  frame.origin.x = PersonalCenterViewModel::coinImageX(width, frame.size.width);
  coinImageView->setFrame(frame);
  coinImageView->setHidden(false);
}

void PersonalCenterPageController::wealthFailed() {
  if (userWealthLabel) userWealthLabel->setText("");
  showReloadButton(loadUserWealthButton.get(), kReloadWealth, true);
}

// Shows the name already held by UserManager at once, then asks the server, whose answer writes
// the name label again.
void PersonalCenterPageController::nicknameChanged() {
  if (const auto user = UserManager::shareUserManager().userItem(); user && userNameLabel) {
    userNameLabel->setText(user->userName);
  }
  requestUserInfo();
}

// ---- The reward button ----------------------------------------------------------------------------

void PersonalCenterPageController::showReceiveButton() {
  const auto button = receiveBtn.lock();
  if (!button) return;
  const auto tasks = NewbieTasks::shared();
  if (!tasks || !tasks->isShowUserTaskEnter()) {
    button->setHidden(true);
    return;
  }
  button->setHidden(false);
  if (tasks->isHasNotReceive()) {
    createIcon();
  } else {
    removeTipsView();
  }
}

void PersonalCenterPageController::createIcon() {
  const auto button = receiveBtn.lock();
  // The tag tells whether a mark is already there. This method is reached both from
  // showReceiveButton and from a notification, and without the test each call would stack another
  // mark that removeTipsView, taking off one per call, would not clear.
  if (!button || button->viewWithTag(kTipMarkTag)) return;
  auto mark = std::make_shared<ui::ImageView>(kPersonalCentreTipMarkFrame);
  mark->setImage(KuvSkinManager::sharedManager().imageNamed("common_noticeMark"));
  mark->setTag(kTipMarkTag);
  button->addSubview(mark);
}

void PersonalCenterPageController::removeTipsView() {
  if (const auto button = receiveBtn.lock()) {
    if (const auto mark = button->viewWithTag(kTipMarkTag)) mark->removeFromSuperview();
  }
}

// ---- The menu ------------------------------------------------------------------------------------

int PersonalCenterPageController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return model_.rowCount();
}

std::shared_ptr<ui::TableViewCell> PersonalCenterPageController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       ui::IndexPath indexPath) {
  // A reused cell of another type fails the cast and is replaced by a new one, just as when the
  // queue has none.
  auto cell = std::dynamic_pointer_cast<PersonalHomeTableCell>(
      table.dequeueReusableCellWithIdentifier(PersonalHomeTableCell::kIdentifier));
  if (!cell) cell = PersonalHomeTableCell::make();
  if (!cell) return nullptr;
  const int row = indexPath.row;
  // A reused cell may come from another position, so its old lines go before new ones are added.
  // With three rows, row 0 gets the first-cell line, row 2 the closing line and row 1 neither; a
  // single row gets both.
  cell->removeCustomSeparateLine();
  if (row == 0) cell->addCustomSeparateLineFirstCell();
  if (row == model_.rowCount() - 1) cell->addCustomSeparateLine();
  for (auto* hidden : {cell->versionLab.get(), cell->redLabel.get()}) {
    if (hidden) hidden->setHidden(true);
  }
  if (cell->hasNewMsgIconImageView) cell->hasNewMsgIconImageView->setHidden(true);
  const auto& entry = model_.rowAt(row);
  cell->loadCellData(entry.title);
  cell->loadImageView(entry.icon);
  cell->showHotImageViewInCellWithEnabled(model_.showsHotMark(row));
  return cell;
}

std::optional<double> PersonalCenterPageController::heightForRowAtIndexPath(ui::TableView& /*table*/,
                                                                            ui::IndexPath /*indexPath*/) {
  return kRowHeight;
}

// Updates the mark on the lottery row, row 0, without reloading the table. While the lottery is
// closed row 0 is some other entry, hence the early return. A row that is not on screen has no
// cell, and cellForRowAtIndexPath sets the mark when it builds one.
void PersonalCenterPageController::setHotImageViewShowState() {
  if (!personalTableView || !model_.lotteryOpen.get()) return;
  if (const auto cell =
          std::dynamic_pointer_cast<PersonalHomeTableCell>(personalTableView->cellForRowAtIndexPath({0, 0}))) {
    cell->showHotImageViewInCellWithEnabled(model_.showsHotMark(0));
  }
}

void PersonalCenterPageController::didSelectRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  const int row = indexPath.row;
  // The row count follows the lottery switch, so a row is checked against the current count before
  // it is used.
  if (row < 0 || row >= model_.rowCount()) return;
  // The login test stands before the analytics calls, so a guest's tap that ends in the login
  // question is not counted as opening the entry.
  if (!UserManager::shareUserManager().isLogin() && model_.needsLogin(row)) {
    showLoginAlert();
    return;
  }
  const auto& entry = model_.rowAt(row);
  // Comparing through string_view looks at the characters rather than at pointers. A lottery tap
  // is reported twice, here under its own event and below under the shared one.
  if (std::string_view(entry.screen) == PersonalCenterViewModel::kLotteryScreen) {
    platform::Analytics::shared().event("openLuckyDrawInMine", {{"label", "“我的”抽奖按钮点击"}});
  }
  personalCentreMineEvent(entry.title);
  customPushViewControllerWithClassName(entry.screen);
}

// Turns a menu entry's screen name into a screen. The map holds pointers to members of
// AccountScreens, not the makers themselves, so the static map can be built once while each tap
// still uses the maker set at that moment. An unknown name, an unset maker or a null screen means
// that nothing is pushed.
void PersonalCenterPageController::customPushViewControllerWithClassName(const std::string& className) {
  static const std::map<std::string, std::function<AccountScreens::ScreenPtr()> AccountScreens::*> makers = {
      {PersonalCenterViewModel::kLotteryScreen, &AccountScreens::drawForPrize},
      {PersonalCenterViewModel::kAttentionScreen, &AccountScreens::attention},
      {PersonalCenterViewModel::kSettingsScreen, &AccountScreens::systemSettings},
  };
  const auto found = makers.find(className);
  if (found == makers.end()) return;
  const auto& maker = AccountScreens::shared().*(found->second);
  if (auto screen = maker ? maker() : nullptr) customPushViewController(screen);
}

// ---- Buttons and alerts ----------------------------------------------------------------------------

void PersonalCenterPageController::showQVAlertViewWithMessage(const std::string& message,
                                                              const std::string& buttonTitle, int tag) {
  // The screen is the alert's delegate, so the answer arrives in commandAlert, which knows the
  // question by the tag alone. A new question needs its own tag and a branch there.
  auto alert = CommandAlertView::create(message, std::nullopt, self(), 0);
  if (!alert) return;
  alert->setRightButtonTitle(buttonTitle, std::nullopt, std::nullopt);
  alert->setTag(tag);
  alert->show();
}

void PersonalCenterPageController::showLoginAlert() {
  showQVAlertViewWithMessage(kLoginQuestion, "登录/注册", kLoginAlertTag);
}

void PersonalCenterPageController::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  // Only the right button acts; another answer leaves everything unchanged.
  if (clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  if (alert.tag() == kLogoutAlertTag) {
    userLogOut();
  } else if (alert.tag() == kLoginAlertTag) {
    platform::Analytics::shared().event("login", {{"label", "我的登录"}});
    personalCentreMineEvent("登陆");
    pushLoginViewController();
  }
}

// The login's outcome is not awaited here. The change to the logged-in layout comes through
// UserLoginSuccessNotification, which calls userLoginSuccessDelegate.
void PersonalCenterPageController::pushLoginViewController() {
  LoginRoute route;
  route.pushType = RemindLoginViewController::PushType::kScreen;
  route.delegate = self();
  if (auto hub = RoomRouter::shared().screenFor(route)) customPushViewController(hub);
}

void PersonalCenterPageController::loginButtonEvent(ui::Control& /*sender*/) {
  personalCentreMineEvent("登陆");
  pushLoginViewController();
}

void PersonalCenterPageController::onclickedgearBtn(ui::Control& /*sender*/) {
  if (!isLogin()) {
    showLoginAlert();
    return;
  }
  const auto& maker = AccountScreens::shared().personalInfo;
  if (auto screen = maker ? maker() : nullptr) customPushViewController(screen);
}

// A tap on the avatar does the same as the gear button: guests get the login question, users their
// personal information. The handler ignores its sender, so an empty control is enough.
void PersonalCenterPageController::asyncImageViewDidTap(AsyncImageView& /*view*/) {
  ui::Control sender;
  onclickedgearBtn(sender);
}

void PersonalCenterPageController::rechargerButtonEvent(ui::Control& /*sender*/) {
  const auto user = UserManager::shareUserManager().userItem();
  RechargeRoute route;
  route.entry = RechargeRoute::entryFor(user ? user->isIAPPage : std::string());
  if (auto screen = RoomRouter::shared().screenFor(route)) customPushViewController(screen);
}

void PersonalCenterPageController::vipCenterButtonEvent(ui::Control& /*sender*/) {
  VipCenterRoute route;
  route.page = VipCenterRoute::Page::kRedDiamonds;
  if (auto screen = RoomRouter::shared().screenFor(route)) customPushViewController(screen);
}

void PersonalCenterPageController::receiveBtnClick(ui::Control& /*sender*/) {
  if (const auto tasks = NewbieTasks::shared()) {
    if (auto screen = tasks->makeNewTaskViewController()) customPushViewController(screen);
  }
}

void PersonalCenterPageController::loadUserInfoButtonEvent(ui::Control& /*sender*/) { requestUserInfo(); }

void PersonalCenterPageController::loadUserWealthButtonEvent(ui::Control& /*sender*/) { requestUserWealth(); }

void PersonalCenterPageController::logoutButtonEvent(ui::Control& /*sender*/) {
  showQVAlertViewWithMessage(kLogoutQuestion, "确定", kLogoutAlertTag);
}

void PersonalCenterPageController::userLoginSuccessDelegate() {
  applyLoginState(true);
  requestUserInfo();
}

// Runs after the logout question is confirmed. The task state is reset and other screens are told
// first; this one does not observe the logout notification, so it clears its own labels and
// buttons below. The guest layout comes last and cancels every request recorded so far, including
// one that an observer's reaction may have started.
void PersonalCenterPageController::userLogOut() {
  personalCentreMineEvent("退出登陆");
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto tasks = NewbieTasks::shared();
  if (tasks) tasks->setIsReadingTaskList(false);
  center.post(hideTipsViewWithTaskNotification);
  // Cleared before the post, so this screen hides its reward button on it.
  if (tasks) tasks->setIsShowUserTaskEnter(false);
  center.post(showReceiveButtonNotification);
  center.post(NSUserLogOutNoticication);
  for (auto* label : {userNameLabel.get(), userIDLabel.get(), userWealthLabel.get()}) {
    if (label) label->setText("");
  }
  // A running or failed request leaves its reload button showing, and cancelRequests does not
  // touch the buttons, so they are hidden here.
  for (auto* button : {loadUserInfoButton.get(), loadUserWealthButton.get()}) {
    if (button) button->setHidden(true);
  }
  applyLoginState(false);
}
