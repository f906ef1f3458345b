/*
 * Runs a sheet that slides up in a room, lets the user pick a receiver and pays for a song request
 * with one gift. Attaching it loads the receivers and the gift, while the coin balance is
 * requested when the view appears and again after a recharge. The button handler brings these
 * together: it checks receiver, microphone, gift and balance in that order, and then either sends
 * the order and closes or stops with an alert or the recharge prompt. The pick list is a popup
 * whose open state is mirrored in a flag and in the button's picture. Callbacks hold the sheet
 * weakly, so a late one does nothing once it is gone.
 */
#include "gifts/song/RequestSongSheet.h"

#include <cstdlib>

#include "dataservice/BalanceNotifications.h"
#include "dataservice/UserItem.h"
#include "gifts/panel/GiftSendChain.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutBindings.h"
#include "roomkit/ActivityManager.h"

namespace ui = platform::ui;

namespace {

// Missing text counts as 0, and so does text that does not start with a number; "12.5" gives 12.5.
double numberOf(const std::optional<std::string>& text) { return text ? std::atof(text->c_str()) : 0; }

}  // namespace

RequestSongSheet::RequestSongSheet(RoomContextPtr context, std::shared_ptr<GiftPanelServices> services)
    : RoomGiftSheet(kLayoutName, std::move(context), std::move(services)) {}

const ui::LayoutBindings& RequestSongSheet::layoutBindings() const {
  using C = RequestSongSheet;
  // Built at the first call and shared by all sheets. That works because the table holds pointers
  // to members and not to one sheet's views.
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<C>()
          .outlet("contentHolderView", &C::contentHolderView_)
          .outlet("wealthyInfoLabel", &C::wealthyInfoLabel_)
          .outlet("loadWealthyInfoActivityIndicatorView", &C::loadWealthyInfoActivityIndicatorView_)
          .outlet("userNameLabel", &C::userNameLabel_)
          .outlet("instrucionTextView", &C::instrucionTextView_)
          .outlet("userSelectButton", &C::userSelectButton_)
          .action("onCancelBtnPressed:", &C::onCancelBtnPressed)
          .action("onShowUserListBtnPressed:", &C::onShowUserListBtnPressed)
          .action("onRequestSongBtnPressed:", &C::onRequestSongBtnPressed)
          .action("onRechargeBtnPressed:", &C::onRechargeBtnPressed);
  return table;
}

void RequestSongSheet::observe() {
  // The sheet owns the observer tokens, so a callback holding a strong pointer to it would form a
  // cycle and keep the sheet alive.
  const std::weak_ptr<RequestSongSheet> weak = self();
  observers_.push_back(platform::NotificationCenter::defaultCenter().observe(
      kCommonRechargeFinishdeNotification, nullptr,
      platform::bindWeak(weak, [](RequestSongSheet& s, const auto&) { s.requestUserWealthyInfo(); })));
  // Without a member list in the context the receivers are not followed, and loadUserSelectInfo
  // finds none either.
  if (context_ && context_->members) {
    observers_.push_back(context_->members->observeContactUserList(
        platform::bindWeak(weak, [](RequestSongSheet& s) { s.loadUserSelectInfo(); })));
  }
}

void RequestSongSheet::viewDidLoad() {
  QVRequestSongViewController::viewDidLoad();
  if (auto manager = services_->activityManager()) manager->dealActivityDataRequestType(0, "room");
  // The list is closed at this point, so this gives the button its normal pictures.
  setSelectUserButtonImg();
}

void RequestSongSheet::viewWillAppear(bool animated) {
  QVRequestSongViewController::viewWillAppear(animated);
  requestUserWealthyInfo();
}

void RequestSongSheet::requestUserWealthyInfo() {
  // A recharge notice can come before the view is loaded, when the labels written to below are
  // still null. No request is made then; viewWillAppear makes one later.
  if (!isViewLoaded()) return;
  const auto generation = ++balanceGeneration_;
  const std::weak_ptr<RequestSongSheet> weak = self();
  services_->requestBalance([weak, generation](GiftPanelServices::BalanceAnswer answer, const std::string& coins) {
    auto s = weak.lock();
    // Only the newest request may write its answer. If request 1 is still open when request 2
    // starts, the counter stands at 2 and the answer to 1 is dropped, even if it arrives last, so
    // an old balance cannot replace a newer one.
    if (!s || generation != s->balanceGeneration_) return;
    if (answer == GiftPanelServices::BalanceAnswer::kCoins) {
      s->wealthyInfoLabel_->setText(coins + "枚");
      s->wealthyInfoLabel_->setHidden(false);
      s->loadWealthyInfoActivityIndicatorView_->stopAnimating();
      // The label keeps the text as received, and the number is kept for the comparison with the
      // price: "350" shows as "350枚" and is stored as 350.0.
      s->availableCharge_ = std::atof(coins.c_str());
      if (auto manager = s->services_->activityManager()) manager->getUserCurrentKuvConis(coins);
      return;
    }
    // From here on there is no usable balance. availableCharge_ is not touched: it stays -1 if no
    // coins have been received yet, and otherwise keeps the last known amount.
    if (answer == GiftPanelServices::BalanceAnswer::kNoItems) s->wealthyInfoLabel_->setHidden(true);
    s->loadWealthyInfoActivityIndicatorView_->startAnimating();
  });
}

void RequestSongSheet::attachWithAnimationToHolderView(const std::shared_ptr<ui::View>& holder) {
  if (!holder) return;
  // view() has to come first, because the content view used below is connected when the layout
  // loads.
  const auto root = view();
  root->setFrame(holder->bounds());
  holder->addSubview(root);
  const double height = root->bounds().height();
  auto frame = contentHolderView_->frame();
  // Puts the content just below the visible area before the slide starts. With a holder 568 high
  // and content 300 high it moves from y 568 to y 268, where its lower edge meets the holder's.
  frame.origin.y = height;
  contentHolderView_->setFrame(frame);
  const auto content = contentHolderView_;
  ui::animate(kSlideSeconds, [&] {
    auto f = content->frame();
    f.origin.y = height - f.height();
    content->setFrame(f);
  });
  // Both are loaded at each attach, so a sheet shown again starts with the current receivers and
  // the currently configured gift.
  loadUserSelectInfo();
  loadRequestSongGiftInfo();
}

void RequestSongSheet::detachWithAnimationFromHolderView() {
  // Without this test view() would load the layout merely to close it.
  if (!isViewLoaded()) return;
  const auto root = view();
  const double height = root->bounds().height();
  auto frame = contentHolderView_->frame();
  frame.origin.y = height - frame.height();
  contentHolderView_->setFrame(frame);
  const auto content = contentHolderView_;
  ui::animate(
      kSlideSeconds,
      [&] {
        auto f = content->frame();
        f.origin.y = height;
        // The closing slide is the reverse of the opening one: from the height less the content's
        // own height down to the full height.
        content->setFrame(f);
      },
      [root](bool /*finished*/) { root->removeFromSuperview(); });
}

void RequestSongSheet::loadUserSelectInfo() {
  contactUserList_.clear();
  if (context_ && context_->members) contactUserList_ = context_->members->giftPanelUserList();
  // Each reload puts the choice back to the first receiver, also when the member list changes
  // while the sheet is open. An empty list leaves no receiver, and a request then ends in an
  // alert.
  loadSelectedUserItem(contactUserList_.empty() ? nullptr : contactUserList_.front());
}

void RequestSongSheet::loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) {
  selectedUserItem_ = user;
  // A change in the member list can lead here before the view is loaded, so the label may not
  // exist yet. No user clears the name.
  if (userNameLabel_) userNameLabel_->setText(user ? user->userName : std::string());
}

void RequestSongSheet::loadRequestSongGiftInfo() {
  // Cleared first, so that a missing id or a gift that is not found leaves nothing from an earlier
  // load. onRequestSongBtnPressed takes the empty value to mean that requests are unavailable.
  requestSongGiftItem_.reset();
  if (const auto id = services_->requestSongGiftId(); id && !id->empty()) {
    requestSongGiftItem_ = services_->giftWithBaseGoodId(*id);
  }
  if (!requestSongGiftItem_) return;
  const std::string price = requestSongGiftItem_->gift_Price.value_or("0");
  if (instrucionTextView_) {
    instrucionTextView_->setText("点播一首歌曲" + price + "Kuv币，您点歌成功后主播会主动私聊你哦。");
  }
  if (auto manager = services_->activityManager()) manager->getCurrentGiftCoinsNumer(price);
}

bool RequestSongSheet::userExistOnMicWithUserId(const std::string& userId) const {
  if (!context_ || !context_->members) return false;
  const auto& m = *context_->members;
  // An empty microphone place is skipped, so it matches nobody, not even a user whose id is an
  // empty string.
  for (const auto& mic : {m.leftMicUserID(), m.rightMicUserID(), m.currentMicUserID()}) {
    if (mic && *mic == userId) return true;
  }
  return false;
}

void RequestSongSheet::showAlert(const std::string& message) {
  lastAlert_ = CommandAlertView::create(std::string(kAlertTitle), message, self(), CommandAlertView::kOneButtonType);
  if (lastAlert_) lastAlert_->show();
}

void RequestSongSheet::onRequestSongBtnPressed(ui::Control& /*sender*/) {
  if (!selectedUserItem_) {
    showAlert(kNoReceiverMessage);
    return;
  }
  // Checked at the press and not only when the receiver is picked, since that user may have left
  // the microphone in between.
  if (!userExistOnMicWithUserId(selectedUserItem_->userID)) {
    showAlert(kOffMicMessage);
    return;
  }
  // Without the configured gift a request would carry goods id 0: it is not sent.
  if (!requestSongGiftItem_) {
    showAlert(kUnavailableMessage);
    return;
  }
  const double price = numberOf(requestSongGiftItem_->gift_Price);
  // A balance equal to the price is enough: at a price of 100, 100 passes and 99 does not. The
  // value -1 means that the balance is not known, which is treated like one that is too small.
  if (availableCharge_ != -1 && availableCharge_ >= price) {
    GiftOrder order;
    // The gift and the user carry their ids as text, while the order wants numbers.
    order.goodId = static_cast<int32_t>(GiftCounts::integerOf(requestSongGiftItem_->gift_goodId));
    order.baseGoodId = static_cast<int32_t>(GiftCounts::integerOf(requestSongGiftItem_->gift_baseGoodId));
    order.count = 1;
    order.receiverId = GiftCounts::integerOf(selectedUserItem_->userID);
    order.isPrivate = false;
    if (context_ && context_->actions) context_->actions->sendGift(order);
    platform::Analytics::shared().event("requestSongSuccess", {{"label", "点歌成功扣费"}});
    detachWithAnimationFromHolderView();
    if (auto d = delegate_.lock()) d->onRequestSongFinishedWithRequestSongViewController();
    return;
  }
  // Reached with a short or unknown balance. The sheet stays open, so the user can press again
  // after a recharge has refreshed the balance.
  if (auto manager = services_->activityManager()) manager->controlRoomFirstRechargeAlertType();
}

void RequestSongSheet::onCancelBtnPressed(ui::Control& /*sender*/) { detachWithAnimationFromHolderView(); }

void RequestSongSheet::onRechargeBtnPressed(ui::Control& /*sender*/) {
  platform::Analytics::shared().event("enterEncharge", {{"label", "点歌台充值"}});
  if (auto d = delegate_.lock()) d->onRechargeButtonPressedWithRequestSongViewController();
}

void RequestSongSheet::onShowUserListBtnPressed(ui::Control& /*sender*/) {
  // The button is a toggle: a second press closes the list it opened.
  if (isShowingUserPopList_) {
    popTargetTableView();
    return;
  }
  userListPopView_ = QVUserListPopView::make(contactUserList_, kPickListFrame);
  userListPopView_->popViewType = QVLiveTargetViewController::kSongRequestPopType;
  // The sheet takes both roles: it hears of a dismissal by the user and of a picked row. Each of
  // them ends with the popup released and the flag cleared.
  userListPopView_->setDelegate(self());
  userListPopView_->setContentDelegate(self());
  userListPopView_->presentPointingAtView(userSelectButton_, view(), true);
  userListPopView_->addViewContent();
  isShowingUserPopList_ = true;
  setSelectUserButtonImg();
}

void RequestSongSheet::didSelectedRowUserItem(const PickUser& user) {
  loadSelectedUserItem(user);
  popTargetTableView();
}

// Closes the list from code, after a pick or a second press. The popup is told to dismiss before
// the pointer to it is dropped.
void RequestSongSheet::popTargetTableView() {
  if (userListPopView_) userListPopView_->dismissAnimated(true);
  userListPopView_.reset();
  isShowingUserPopList_ = false;
  setSelectUserButtonImg();
}

// The popup is already going away here, so only the sheet's own state is put right, without
// another dismissal.
void RequestSongSheet::popTipViewWasDismissedByUser(ui::PopTipView& /*popTipView*/) {
  userListPopView_.reset();
  isShowingUserPopList_ = false;
  setSelectUserButtonImg();
}

void RequestSongSheet::setSelectUserButtonImg() {
  if (!userSelectButton_) return;
  if (isShowingUserPopList_) {
    const auto selected = ui::Image::named("live_rqSong_selectUserBtn_selected.png");
    userSelectButton_->setBackgroundImage(selected, ui::ControlStateNormal);
    // The same picture is used for both states, so a press on the button does not change its look
    // while the list is open.
    userSelectButton_->setBackgroundImage(selected, ui::ControlStateHighlighted);
  } else {
    userSelectButton_->setBackgroundImage(ui::Image::named("live_rqSong_selectUserBtn_normal.png"),
                                          ui::ControlStateNormal);
    userSelectButton_->setBackgroundImage(ui::Image::named("live_rqSong_selectUserBtn_highlight.png"),
                                          ui::ControlStateHighlighted);
  }
}

void RequestSongSheet::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  if (alert.tag() == kLackOfChargeAlertTag && clickedBtnIndex == CommandAlertView::kRightButtonIndex) {
    if (auto d = delegate_.lock()) d->onLackOfChargeWithRequestSongViewController();
  }
}
