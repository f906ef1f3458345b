/*
 * Shows the gift last sent from the panel and sends it again on a tap. A confirmed send arrives as
 * a notification, is written to the store and then shown; a tap reads the store again and hands
 * gift and count to the gift panel. The state decides which views are visible and where a tap on
 * the background goes. Both the delegate and the gift panel are held weakly, so a tap does nothing
 * once the one it needs is gone.
 */
#include "gifts/panel/NimbleGiftButton.h"

#include <any>

#include "gifts/panel/GiftSendChain.h"
#include "gifts/panel/GiftSendEvents.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/LayoutBindings.h"
#include "roomkit/GiftPanel.h"

namespace ui = platform::ui;

std::shared_ptr<NimbleGiftButton> NimbleGiftButton::make(RoomContextPtr context,
                                                         std::shared_ptr<NimbleGiftData> store) {
  // Without a store of its own the button uses the shared one.
  if (!store) store = NimbleGiftData::shareGiftData();
  auto button = std::make_shared<NimbleGiftButton>(std::move(context), std::move(store));
  const std::weak_ptr<NimbleGiftButton> weak = button;
  // Observing starts here and not in the constructor, because the weak pointer needs a shared_ptr
  // that already owns the button. Being weak, it lets the button be destroyed while the observer
  // is still registered.
  button->sentObserver_ = platform::NotificationCenter::defaultCenter().observe(
      GiftSendEventCompletedNotification, nullptr,
      platform::bindWeak(weak, [](NimbleGiftButton& b, const platform::Notification& n) { b.onGiftSent(n); }));
  return button;
}

NimbleGiftButton::NimbleGiftButton(RoomContextPtr context, std::shared_ptr<NimbleGiftData> store)
    : QVNimbleGiftViewController(kLayoutName), context_(std::move(context)), store_(std::move(store)) {}

const ui::LayoutBindings& NimbleGiftButton::layoutBindings() const {
  using C = NimbleGiftButton;
  // Built once, at the first call, and shared by all instances. The names are looked up as text,
  // so they have to match the layout's exactly, including the colon that ends an action.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("giftIcon", &C::giftIcon_)
                                              .outlet("giftNum", &C::giftNum_)
                                              .outlet("giftNum_BG", &C::giftNum_BG_)
                                              .outlet("defaultGift", &C::defaultGift_)
                                              .action("defaultNimbleGiftClick:", &C::defaultNimbleGiftClick)
                                              .action("clickOnNimbleGiftBG:", &C::clickOnNimbleGiftBG);
  return table;
}

void NimbleGiftButton::viewDidLoad() {
  QVNimbleGiftViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::clear());
  // The default button shows until viewWillAppear has read the store.
  setNimbleGiftState(kNothingRemembered);
}

void NimbleGiftButton::viewWillAppear(bool animated) {
  QVNimbleGiftViewController::viewWillAppear(animated);
  // Routes taps on the picture to asyncImageViewDidTap.
  giftIcon_->setDelegate(self());
  // Reads the store at each appearance, which also brings in a gift that was sent before the view
  // was loaded.
  setDefaultStateWithItem(store_ ? store_->getLocalData() : std::nullopt);
}

void NimbleGiftButton::setNimbleGiftState(int32_t state) {
  // The state is kept even without a view; only the visibility changes below need the outlets.
  giftState_ = state;
  if (!isViewLoaded()) return;
  if (state == kRemembered) {
    giftNum_->setHidden(false);
    giftNum_BG_->setHidden(false);
    giftIcon_->setHidden(false);
    defaultGift_->setHidden(true);
  } else if (state == kNothingRemembered) {
    giftNum_->setHidden(true);
    giftNum_BG_->setHidden(true);
    giftIcon_->setHidden(true);
    defaultGift_->setHidden(false);
  }
}

void NimbleGiftButton::showIcon(const std::optional<std::string>& icon) {
  // Without an address the earlier picture and shownIcon_ stay as they are.
  if (!icon || icon->empty() || !giftIcon_) return;
  shownIcon_ = *icon;
  // Until the gift's own picture has come (or when it never comes) the button shows a gift box
  // rather than an empty grey square.
  giftIcon_->loadImageWithUrl(*icon, ui::Image::named(kIconWhileLoading), true, true);
}

void NimbleGiftButton::setDefaultStateWithItem(const std::optional<NimbleGiftItem>& item) {
  // Both picture and count are needed; an item that lacks either one shows the default button.
  if (item && item->gift_Icon && item->send_Num) {
    showIcon(item->gift_Icon);
    giftNum_->setText(*item->send_Num);
    setNimbleGiftState(kRemembered);
  } else {
    setNimbleGiftState(kNothingRemembered);
  }
}

int64_t NimbleGiftButton::getSendNumberFromNimbleGiftItem(const std::optional<NimbleGiftItem>& item) {
  return item ? GiftCounts::integerOf(item->send_Num) : 0;
}

// The stored count is not copied, since GiftItem describes the gift alone; it travels beside it as
// a separate argument.
GiftItem NimbleGiftButton::getGiftItemFromNimbleGiftItem(const NimbleGiftItem& item) {
  GiftItem gift;
  gift.gift_Cid = item.gift_Cid;
  gift.gift_Cname = item.gift_Cname;
  gift.gift_Desc = item.gift_Desc;
  gift.gift_baseGoodId = item.gift_baseGoodId;
  gift.gift_goodId = item.gift_goodId;
  gift.gift_Name = item.gift_Name;
  gift.gift_Pack = item.gift_Pack;
  gift.gift_Price = item.gift_Price;
  gift.gift_Unit = item.gift_Unit;
  gift.gift_Icon = item.gift_Icon;
  gift.gift_isSuper = item.gift_isSuper;
  gift.gift_InLiveRoom = item.gift_InLiveRoom;
  gift.gift_EndTime = item.gift_EndTime;
  gift.gift_Toast = item.gift_Toast;
  return gift;
}

void NimbleGiftButton::onGiftSent(const platform::Notification& n) {
  const auto gift = n.userInfo.find(kGiftSendEventGiftInfoKey);
  const auto number = n.userInfo.find(kGiftSendEventGiftNumberKey);
  if (gift == n.userInfo.end() || number == n.userInfo.end()) return;
  // The pointer form of any_cast gives null on another type instead of throwing. The match is
  // exact: a count posted as a string literal, not a std::string, would be ignored.
  const auto* record = std::any_cast<GiftItem>(&gift->second);
  const auto* text = std::any_cast<std::string>(&number->second);
  if (!record || !text) return;
  const int64_t count = GiftCounts::integerOf(*text);
  // Text without a leading number reads as 0 and must not replace the gift remembered so far.
  if (count == 0) return;
  const auto item = NimbleGiftItem::getNimbleGiftItemWithDict(*record, std::to_string(count));
  // Stored before the view is checked, so a send confirmed while no view is loaded is still
  // remembered.
  if (store_) store_->replaceWithItem(item, {});
  if (!isViewLoaded()) {
    giftState_ = kRemembered;
    return;
  }
  showIcon(record->gift_Icon);
  if (count > 0) giftNum_->setText(std::to_string(count));
  setNimbleGiftState(kRemembered);
}

void NimbleGiftButton::asyncImageViewDidTap(AsyncImageView& /*view*/) {
  auto d = delegate_.lock();
  // The delegate is asked first and can stop the send by returning false; with no delegate nothing
  // is sent.
  if (!d || !d->onReceivedNimbleGiftClick()) return;
  auto panel = giftPanel_.lock();
  if (!panel || !store_) return;
  // The gift comes from the store, not from the labels, so what is sent does not depend on what is
  // displayed.
  const auto item = store_->getLocalData();
  if (!item) return;
  panel->onReceivedNimbleGiftClickWithItem(getGiftItemFromNimbleGiftItem(*item),
                                           static_cast<int32_t>(getSendNumberFromNimbleGiftItem(item)));
}

void NimbleGiftButton::defaultNimbleGiftClick(ui::Control& /*sender*/) {
  if (auto d = delegate_.lock()) d->onReceivedDefaultNimbleGiftClick();
}

void NimbleGiftButton::clickOnNimbleGiftBG(ui::Control& sender) {
  // The background acts like whichever control is visible above it: the picture in the remembered
  // state, the default button otherwise.
  if (giftState_ == kRemembered && giftIcon_) {
    asyncImageViewDidTap(*giftIcon_);
  } else if (giftState_ == kNothingRemembered) {
    defaultNimbleGiftClick(sender);
  }
}
