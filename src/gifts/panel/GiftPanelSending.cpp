// The gift panel's send button: the chain of checks, the hand-over to the room or the package
// holder, the send lock, the quick-gift button's entry and the announcement of an own send.
#include <any>

#include "dataservice/UserItem.h"
#include "gifts/panel/GiftPanelViewController.h"
#include "gifts/panel/GiftSendEvents.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "roomkit/ActivityManager.h"
#include "roomkit/GiftResources.h"
#include "roomkit/PresentGoodsKeys.h"

namespace ui = platform::ui;

namespace {

// A missing key and a value that is not a std::string both give an empty string, so callers need
// no error path.
std::string textOf(const platform::UserInfo& dict, const char* key) {
  const auto it = dict.find(key);
  if (it == dict.end()) return {};
  if (const auto* text = std::any_cast<std::string>(&it->second)) return *text;
  return {};
}

}  // namespace

void GiftPanelViewController::onSendGift(ui::Control& /*sender*/) { sendSelectedGift(); }

// Gathers the facts of the send, lets GiftSendChain::decide() pick one step and acts on it. A step
// with an alert shows it and ends here, and of the others only the two send steps go on. The
// button and the one-tap entry share this path, so a rule belongs in the chain, not in the
// callers.
void GiftPanelViewController::sendSelectedGift() {
  auto d = delegate();
  GiftSendFacts facts;
  facts.loggedIn = services_->isLogin();
  if (!facts.loggedIn && d) {
    d->needLoginFirstWithGiftController();
    return;
  }
  platform::Analytics::shared().event("sendGiftEvent", {{"label", "点击赠送"}});
  facts.loggedIn = true;
  facts.gift = selectedGiftItem_;
  facts.hasReceiver = selectedUserItem_ != nullptr;
  facts.oneTapTips = isFromNimbleGift_ForTips_;
  facts.count = selectedPresentGiftNumber_;
  const auto user = services_->currentUser();
  facts.nobility = user ? user->nobility : 0;
  // The sender counts as present only if the user's ID is found in the room's list; without a
  // user, a members object or a list, senderPresent keeps its default.
  if (user && context_ && context_->members) {
    if (const auto users = context_->members->usersList()) {
      for (const auto& u : *users) {
        if (u && u->userID == user->userID) {
          facts.senderPresent = true;
          break;
        }
      }
    }
  }
  const auto packages = services_->packageGifts();
  facts.packageCount = packages ? packages->getOnlyPackageGiftNum() : 0;

  const auto step = GiftSendChain::decide(facts);
  if (step == GiftSendStep::kNoMicUser) isFromNimbleGift_ForTips_ = false;
  if (const auto alert = GiftSendChain::alertFor(step)) {
    showSendAlert(*alert);
    return;
  }
  if (step != GiftSendStep::kSendPackage && step != GiftSendStep::kSendCatalogue) return;

  askActivities();
  isGiftSendSuccess_ = false;
  // A send step must imply a chosen gift, and the catalogue step a receiver too: both are
  // dereferenced below without another test.
  const GiftItem& gift = *selectedGiftItem_;
  if (step == GiftSendStep::kSendPackage) {
    const auto mic = context_ && context_->members ? context_->members->currentMicUserID() : std::nullopt;
    // A package gift always goes to the performer on the shown microphone.
    if (packages) {
      // Absent IDs are passed as empty strings. The receiver selected in the panel plays no part
      // on this path.
      packages->sendGiftWithNumber(selectedPresentGiftNumber_, mic.value_or(""), gift.gift_goodId.value_or(""),
                                   gift.gift_baseGoodId.value_or(""));
    }
    if (presentButton_) presentButton_->setEnabled(false);
  } else {
    GiftOrder order;
    order.goodId = static_cast<int32_t>(GiftCounts::integerOf(gift.gift_goodId));
    order.baseGoodId = static_cast<int32_t>(GiftCounts::integerOf(gift.gift_baseGoodId));
    order.count = static_cast<int32_t>(selectedPresentGiftNumber_);
    order.receiverId = GiftCounts::integerOf(selectedUserItem_->userID);
    order.isPrivate = false;
    order.source = GiftOrder::Source::kCatalogue;
    if (context_ && context_->actions) context_->actions->sendGift(order);
    // The total goes to the activity manager as decimal text and covers the whole order, not one
    // gift.
    sendGiftTotalCoinNumber_ = std::to_string(GiftCounts::totalPrice(gift.gift_Price, selectedPresentGiftNumber_));
    if (auto manager = services_->activityManager()) manager->getCurrentGiftCoinsNumer(sendGiftTotalCoinNumber_);
    // The catalogue path locks sending for kSendLockSeconds; the delayed removeSendBlock() ends
    // the lock. The package path disables the button but starts no timer.
    inSendBlock_ = true;
    if (presentButton_) presentButton_->setEnabled(false);
    platform::RunLoop::main().performAfterDelay(self(), "removeSendBlock", platform::seconds(kSendLockSeconds),
                                                [](GiftPanelViewController& p) { p.removeSendBlock(); });
  }
  isGiftSendSuccess_ = true;
  // Only the user's own report of this very gift is announced, with what was sent.
  if (needStoreToLocalDB_) {
    // The pair holds its own copy of the gift, so a later choice in the panel does not change what
    // is announced.
    pendingAnnouncement_ = std::make_pair(gift, selectedPresentGiftNumber_);
  } else {
    pendingAnnouncement_.reset();
  }
  if (isFromNimbleGift_) {
    // Cleared before the delegate is called, so a send started from that callback is not taken for
    // the one-tap send.
    isFromNimbleGift_ = false;
    if (d) d->sendGiftFromNimbleGiftComplete();
  }
}

// Clears the lock first, then has the button's state worked out again, since other conditions may
// still keep it disabled.
void GiftPanelViewController::removeSendBlock() {
  inSendBlock_ = false;
  loadSendButtonEnableStatus();
}

// Lends the one-tap gift, count and receiver to sendSelectedGift() and then puts the panel's own
// back. With 10 chosen in the panel and a one-tap count of 1, the send sees 1 and the panel has 10
// again afterwards. The fields are written directly, not through setCount(), so the label does not
// change.
void GiftPanelViewController::onReceivedNimbleGiftClickWithItem(const GiftItem& gift, int32_t count) {
  // The panel's own choice, which its labels and grid show; the one-tap send borrows the chain only.
  auto ownGift = selectedGiftItem_;
  auto ownReceiver = selectedUserItem_;
  const int64_t ownCount = selectedPresentGiftNumber_;
  // The receiver is whoever holds the shown microphone. If nobody does, or the user has an empty
  // ID, it stays null and the chain sees no receiver.
  selectedUserItem_.reset();
  if (context_ && context_->members) {
    if (const auto mic = context_->members->currentMicUserID()) {
      auto user = context_->members->userWithId(*mic);
      if (user && !user->userID.empty()) selectedUserItem_ = std::move(user);
    }
  }
  selectedGiftItem_ = gift;
  selectedPresentGiftNumber_ = count;
  isFromNimbleGift_ = true;
  isFromNimbleGift_ForTips_ = true;
  needStoreToLocalDB_ = false;
  sendSelectedGift();
  // Whether it was sent or refused, the one-tap send is over: the next press of the send button
  // is an ordinary send, and it sends what the panel shows, never the one-tap gift and count.
  isFromNimbleGift_ = false;
  isFromNimbleGift_ForTips_ = false;
  selectedGiftItem_ = std::move(ownGift);
  selectedUserItem_ = std::move(ownReceiver);
  selectedPresentGiftNumber_ = ownCount;
}

// Announces a send once the room reports it back. The report must name the current user as sender
// and carry the gift's base ID, not its gift_goodId; anything else leaves the pending announcement
// waiting.
void GiftPanelViewController::onPresentGoods(const platform::UserInfo& event) {
  if (!isGiftSendSuccess_ || !needStoreToLocalDB_ || !pendingAnnouncement_) return;
  const auto user = services_->currentUser();
  if (!user || textOf(event, PRESENT_INROOM_SRCUSER_ID_KEY) != user->userID) return;
  const auto& [gift, count] = *pendingAnnouncement_;
  if (textOf(event, PRESENT_INROOM_GIFT_ID_KEY) != gift.gift_baseGoodId.value_or("")) return;
  platform::Notification n;
  n.name = GiftSendEventCompletedNotification;
  n.userInfo = {{kGiftSendEventGiftInfoKey, gift}, {kGiftSendEventGiftNumberKey, std::to_string(count)}};
  // `gift` and `count` refer into pendingAnnouncement_, so the reset must follow the filling of
  // userInfo. It comes before the post so that an observer which causes another report does not
  // get the same send twice.
  pendingAnnouncement_.reset();
  platform::NotificationCenter::defaultCenter().post(n);
}

void GiftPanelViewController::showSendAlert(const GiftSendAlert& alert) {
  // Type 0 is the alert that asks something: it alone gets the panel as delegate and a right
  // button title. The others get an empty delegate, so their buttons do not reach commandAlert().
  const bool asks = alert.type == 0;
  lastAlert_ = CommandAlertView::create(
      alert.text, std::string(),
      asks ? std::weak_ptr<CommandAlertViewDelegate>(self()) : std::weak_ptr<CommandAlertViewDelegate>(), alert.type);
  if (!lastAlert_) return;
  if (alert.tag != 0) lastAlert_->setTag(alert.tag);
  if (asks) lastAlert_->setRightButtonTitle(alert.rightButton, std::nullopt, std::nullopt);
  lastAlert_->show();
}

// Joins the left, current and right microphone users in that order and skips empty places: "7" on
// the left, nobody in the middle and "9" on the right give "7,9". With nobody there the result is
// empty.
std::string GiftPanelViewController::availableMicUserIDs() const {
  std::string ids;
  if (!context_ || !context_->members) return ids;
  for (const auto& id : {context_->members->leftMicUserID(), context_->members->currentMicUserID(),
                         context_->members->rightMicUserID()}) {
    if (!id) continue;
    if (!ids.empty()) ids += ",";
    ids += *id;
  }
  return ids;
}

void GiftPanelViewController::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  // Only the right button of the nobility alert opens the page; other alerts and buttons end here.
  if (alert.tag() != GiftSendChain::kNobilityAlertTag || clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  if (!context_ || !context_->actions) return;
  VipCenterRoute route;
  // Without a members object the route still opens, with an empty room ID and no performer IDs.
  route.roomId = context_->members ? context_->members->currentRoomID() : std::string();
  route.anchorIds = availableMicUserIDs();
  route.page = VipCenterRoute::Page::kNobility;
  (void)context_->actions->open(route);
}
