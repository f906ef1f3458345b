/*
 * Shows the user's profile and balances and runs the bean-to-coin exchange. Each appearance asks
 * for the wealth and the user information; the answers come back through weakly bound callbacks
 * that fill the labels and rebuild the badges. The wealth answer is kept in returnData_, which
 * decides whether the exchange dialog may open and whether its amount is accepted. A confirmed
 * amount is sent to the server, and the success answer updates returnData_ and the labels locally.
 * Finished balance changes are also announced through the notification center.
 */
#include "account/profile/PersonalInfoViewController.h"

#include "account/AccountNotifications.h"
#include "account/profile/ChangeNicknameViewController.h"
#include "account/profile/ModifyNameButton.h"
#include "account/profile/ProfileRules.h"
#include "dataservice/DataCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/CLocaleNumbers.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutBindings.h"
#include "screens/CommandAlertView.h"
#include "screens/badges/KUVPopTipsView.h"

namespace ui = platform::ui;

namespace {
constexpr float kBadgeTipSeconds = 4;
}  // namespace

std::shared_ptr<PersonalInfoViewController> PersonalInfoViewController::make() {
  // Has to come before the layout is loaded, since the layout names this kind.
  ModifyNameButton::registerKind();  // the layout's nickname row
  auto screen = std::make_shared<PersonalInfoViewController>();
  // Subscribed here and not in the constructor, because the weak binding needs an object already
  // owned by a shared_ptr.
  screen->nicknameObserver_ = platform::NotificationCenter::defaultCenter().observe(
      UserModifyNickNameSuccessNotification, nullptr,
      platform::bindWeak(std::static_pointer_cast<PersonalInfoViewController>(screen),
                         [](PersonalInfoViewController& s, const platform::Notification&) { s.nicknameChanged(); }));
  return screen;
}

// Ids stay in the list after their answers, so the loop passes those of finished requests as well
// as pending ones.
PersonalInfoViewController::~PersonalInfoViewController() {
  for (const int32_t id : requestIds_) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(id);
}

// The base class table is included so that its own outlets and actions keep working. Action names
// carry a trailing colon and must match the layout letter for letter.
const ui::LayoutBindings& PersonalInfoViewController::layoutBindings() const {
  using S = PersonalInfoViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("bgView", &S::bgView)
                                              .outlet("userNameLab", &S::userNameLab)
                                              .outlet("userIdLab", &S::userIdLab)
                                              .outlet("identficationBKView", &S::identficationBKView)
                                              .outlet("qvCoinLabel", &S::qvCoinLabel)
                                              .outlet("qvBeanLabel", &S::qvBeanLabel)
                                              .outlet("exchangeBtn", &S::exchangeBtn)
                                              .action("modifyUserNameButtonEvent:", &S::modifyUserNameButtonEvent)
                                              .action("backButtonEvent:", &S::backButtonEvent)
                                              .action("exchangeQVCoinButtonEvent:", &S::exchangeQVCoinButtonEvent);
  return table;
}

void PersonalInfoViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 240));
}

// Drops the outlets so the unloaded views can be freed. An answer arriving later finds null labels
// and skips them. The outlets are grouped by type because each loop's list needs a single pointer
// type.
void PersonalInfoViewController::viewDidUnload() {
  for (auto* outlet : {&bgView, &identficationBKView}) *outlet = nullptr;
  for (auto* outlet : {&userNameLab, &userIdLab, &qvCoinLabel, &qvBeanLabel}) *outlet = nullptr;
  exchangeBtn = nullptr;
  BaseUIViewController::viewDidUnload();
}

// The wealth request goes out whether or not there is a network. The profile is asked from the
// stored reply first, then from the server only if the network is up; otherwise a hint is shown.
void PersonalInfoViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  requestWealth();
  // Goes up before the profile requests, because their answers take it down. In the reverse order
  // an answer that came at once would leave it standing.
  showWaitingHUDInView(contentView());
  requestUserInfo(true);
  if (NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    requestUserInfo(false);
  } else {
    showAutoDismissTextAlert(std::string(accounttexts::kNoNetwork), contentView());
  }
}

void PersonalInfoViewController::requestWealth() {
  // Keeps the user from opening the exchange on an old balance while a new one is being asked; the
  // success callback switches the button on again.
  if (exchangeBtn) exchangeBtn->setEnabled(false);
  const auto self = std::static_pointer_cast<PersonalInfoViewController>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::getUserWealthRequestWithTarget(
      self,
      platform::bindWeak(self,
                         [](PersonalInfoViewController& s, const ResponsePtr& r) {
                           if (s.exchangeBtn) s.exchangeBtn->setEnabled(true);
                           // The pointer form of any_cast yields null for another type instead of
                           // throwing, so an absent list, an empty list and a wrong element all
                           // end at the check below, with the previous balance untouched.
                           const auto* wealth = r->returnDataArray && !r->returnDataArray->empty()
                                                    ? std::any_cast<WealthItem>(&r->returnDataArray->front())
                                                    : nullptr;
                           if (!wealth) return;
                           s.returnData_ = *wealth;
                           if (s.qvCoinLabel) s.qvCoinLabel->setText(wealth->kuvCoin);
                           if (s.qvBeanLabel) s.qvBeanLabel->setText(wealth->kuvBean);
                           // Posted after returnData_ and the labels are set, so a listener that
                           // looks at this page finds the new balance.
                           platform::NotificationCenter::defaultCenter().post(onReceivedUserWealthChangedNotification,
                                                                              nullptr);
                         }),
      platform::bindWeak(self, [](PersonalInfoViewController& s, const ResponsePtr& r) {
        if (s.qvCoinLabel) s.qvCoinLabel->setText("");
        if (s.qvBeanLabel) s.qvBeanLabel->setText("");
        s.showAutoDismissTextAlert(r->errorInfo, s.contentView());
      })));
}

// Both callbacks ignore the response itself. They only say whether the request failed, and
// userInfoAnswered() reads the profile from UserManager.
void PersonalInfoViewController::requestUserInfo(bool fromCache) {
  const auto self = std::static_pointer_cast<PersonalInfoViewController>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::sendUserInfoRequestWithTarget(
      self,
      platform::bindWeak(self, [](PersonalInfoViewController& s, const ResponsePtr&) { s.userInfoAnswered(false); }),
      platform::bindWeak(self, [](PersonalInfoViewController& s, const ResponsePtr&) { s.userInfoAnswered(true); }),
      fromCache));
}

// Runs after success and failure alike: whatever user item is held is shown even when the request
// failed, and the failure only adds the message.
void PersonalInfoViewController::userInfoAnswered(bool failed) {
  if (const auto user = UserManager::shareUserManager().userItem()) {
    if (userNameLab) userNameLab->setText(user->userName);
    if (userIdLab) userIdLab->setText(user->userID);
  }
  rebuildBadges();
  hideWaitingHUD();
  if (failed) showAutoDismissTextAlert(std::string("获取用户信息失败"), contentView());
}

// Runs for each profile answer, so twice or more in one visit. The old grid is found by its tag
// and removed first, or the grids would pile up. If no new grid can be made, the area stays empty.
void PersonalInfoViewController::rebuildBadges() {
  if (!identficationBKView) return;
  if (const auto old = identficationBKView->viewWithTag(kBadgeGridTag)) old->removeFromSuperview();
  auto grid = KUVIdentificationView::initWithType(1, UserManager::shareUserManager().userItem());
  if (!grid) return;
  grid->setDelegate(std::static_pointer_cast<PersonalInfoViewController>(shared_from_this()));
  grid->setTag(kBadgeGridTag);
  // The grid keeps the size it gave itself; only its position is changed.
  const ui::Size size = grid->frame().size;
  grid->setFrame({kBadgeGridOrigin.x, kBadgeGridOrigin.y, size.width, size.height});
  identficationBKView->addSubview(grid);
}

// Shows the new name at once from the shared user item, then asks the server, passing false to go
// past the stored reply.
void PersonalInfoViewController::nicknameChanged() {
  if (const auto user = UserManager::shareUserManager().userItem(); user && userNameLab) {
    userNameLab->setText(user->userName);
  }
  requestUserInfo(false);
}

// The tip is placed in view(), while the badge's frame is relative to the grid, so the origins in
// between are added up. With the badge at (10, 5), the grid at (75, 15), identficationBKView at
// (0, 100) and bgView at (0, 44), the tip points at (85, 164).
void PersonalInfoViewController::identificationView(KUVIdentificationView& /*grid*/, KUVIdentificationItemView& badge) {
  // At most one tip is up: it shares its tag with the next one, and a lookup by tag returns a
  // single view.
  removeBadgeTip();
  ui::Rect rect = badge.frame();
  if (identficationBKView) {
    rect.origin.x += identficationBKView->frame().origin.x;
    rect.origin.y += identficationBKView->frame().origin.y;
  }
  rect.origin.x += kBadgeGridOrigin.x;
  rect.origin.y += kBadgeGridOrigin.y;
  if (bgView) {
    rect.origin.x += bgView->frame().origin.x;
    rect.origin.y += bgView->frame().origin.y;
  }
  auto tip = KUVPopTipsView::initWithContent(badge.item().ident_name, rect);
  tip->setTag(kBadgeTipTag);
  tip->showInView(view(), kBadgeTipSeconds);
}

void PersonalInfoViewController::removeBadgeTip() {
  if (const auto tip = view()->viewWithTag(kBadgeTipTag)) tip->removeFromSuperview();
}

// Any touch that reaches the screen clears the tip, then goes on to the base class.
void PersonalInfoViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  removeBadgeTip();
  BaseUIViewController::touchesBegan(touches, event);
}

void PersonalInfoViewController::modifyUserNameButtonEvent(ui::Control& /*sender*/) {
  customPushViewController(ChangeNicknameViewController::initWithNickName(userNameLab ? userNameLab->text() : ""),
                           true);
}

void PersonalInfoViewController::backButtonEvent(ui::Control& /*sender*/) { customPopViewController(); }

void PersonalInfoViewController::exchangeQVCoinButtonEvent(ui::Control& /*sender*/) {
  // Only whole beans count: no answer yet, or a balance of "0.9", gives 0 and leads to the alert
  // instead of the dialog.
  const int32_t beans = returnData_ ? profilerules::wholeAmount(returnData_->kuvBean) : 0;
  if (beans == 0) {
    if (auto alert = CommandAlertView::create(std::string("你还没有KuvKuv豆无法兑换"), std::nullopt, {},
                                              CommandAlertView::kOneButtonType)) {
      alert->setMiddleButtonTitle(std::string("确定"), std::nullopt, std::nullopt);
      alert->show();
    }
    return;
  }
  auto dialog = ExchangeWealthViewController::initWithCurrency(kExchangeCurrency, beans);
  dialog->setDelegate(std::static_pointer_cast<PersonalInfoViewController>(shared_from_this()));
  dialog->view()->setFrame(view()->bounds());
  addChildViewController(dialog);
  view()->addSubview(dialog->view());
  // From here this member names the current dialog; the closing fade compares against it.
  exchangeWealthViewController_ = dialog;
  // Set to invisible before the animation, so that the fade has a starting point.
  dialog->view()->setAlpha(0);
  const auto shown = dialog->view();
  ui::animate(kFadeSeconds, [shown] { shown->setAlpha(1); });
  // Dragging back is off while the dialog covers the page; dismissExchangeWealthViewController()
  // turns it on again.
  setNavigationControllerDragEnabled(false);
}

// Used for cancel and for confirm. Dragging is restored right away, but the dialog stays attached
// and in the member until the fade ends. Once it is removed, another call does nothing.
void PersonalInfoViewController::dismissExchangeWealthViewController(ExchangeWealthViewController& /*dialog*/) {
  if (!exchangeWealthViewController_) return;
  setNavigationControllerDragEnabled(true);
  const auto shown = exchangeWealthViewController_->view();
  // Both are held weakly so that the running animation doesn't prolong the life of the page or the
  // dialog; only the fading view is held strongly.
  const std::weak_ptr<PersonalInfoViewController> weak =
      std::static_pointer_cast<PersonalInfoViewController>(shared_from_this());
  const std::weak_ptr<ExchangeWealthViewController> fading = exchangeWealthViewController_;
  ui::animate(
      kFadeSeconds, [shown] { shown->setAlpha(0); },
      [weak, fading](bool) {
        const auto s = weak.lock();
        // A dialog opened again meanwhile stays.
        if (s && s->exchangeWealthViewController_ == fading.lock()) s->removeExchangeWealthView();
      });
}

// Detaches the view and the child relation before the member lets go of the dialog.
void PersonalInfoViewController::removeExchangeWealthView() {
  if (!exchangeWealthViewController_) return;
  exchangeWealthViewController_->view()->removeFromSuperview();
  exchangeWealthViewController_->removeFromParentViewController();
  exchangeWealthViewController_ = nullptr;
}

void PersonalInfoViewController::exchangeWealthViewController(ExchangeWealthViewController& dialog,
                                                              int32_t inputCount) {
  // The dialog goes away whatever the verdict on the amount. The reference stays valid here
  // because the member still owns the dialog during the fade.
  dismissExchangeWealthViewController(dialog);
  const std::string amount = std::to_string(inputCount);
  // With a balance of "50.0", 0 and 80 are both refused with a message and nothing is sent, while
  // 50 goes through. If no balance is known, only zero is refused and the server decides the rest.
  switch (profilerules::exchangeRefusal(inputCount, returnData_ ? std::optional(returnData_->kuvBean) : std::nullopt)) {
    case profilerules::ExchangeRefusal::kZero:
      showAutoDismissTextAlert(std::string("无法为您兑换0KuvKuv豆"), contentView());
      return;
    case profilerules::ExchangeRefusal::kNotEnoughBeans:
      showAutoDismissTextAlert(std::string("KuvKuv豆不足"), contentView());
      return;
    case profilerules::ExchangeRefusal::kNone:
      break;
  }
  showWaitingHUD();
  // Remembered because the answer names only the coins gained, and the beans spent are needed to
  // work out the new balance.
  exchangeNumber_ = amount;
  const auto self = std::static_pointer_cast<PersonalInfoViewController>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::exchangeKUVCoinRequestWithExchangeNumber(
      amount, self, platform::bindWeak(self, &PersonalInfoViewController::exchangeKUVCoinRequestSuccess),
      platform::bindWeak(self, &PersonalInfoViewController::exchangeKUVCoinRequestFail)));
}

void PersonalInfoViewController::exchangeKUVCoinRequestSuccess(const ResponsePtr& response) {
  hideWaitingHUD();
  const auto* gained = response->returnDataArray && !response->returnDataArray->empty()
                           ? std::any_cast<std::string>(&response->returnDataArray->front())
                           : nullptr;
  // Without a known balance or a readable gain there is nothing to compute, so the labels stay as
  // they are.
  if (!returnData_ || !gained) return;
  // Coins "5.0" and beans "100.0", with "2.0" gained for "20", become "7.0" and "80.0". The next
  // wealth answer replaces these local figures.
  const auto balances =
      profilerules::afterExchange(returnData_->kuvCoin, returnData_->kuvBean, *gained, exchangeNumber_);
  returnData_->kuvCoin = balances.coins;
  returnData_->kuvBean = balances.beans;
  if (qvCoinLabel) qvCoinLabel->setText(balances.coins);
  if (qvBeanLabel) qvBeanLabel->setText(balances.beans);
  showAutoDismissTextAlert(profilerules::exchangedText(*gained));
  platform::NotificationCenter::defaultCenter().post(onReceivedUserWealthChangedNotification, nullptr);
}

// The balances were not touched when the request was sent, so there is nothing to roll back.
void PersonalInfoViewController::exchangeKUVCoinRequestFail(const ResponsePtr& /*response*/) {
  hideWaitingHUD();
  showAutoDismissTextAlert(std::string("兑换失败"));
}
