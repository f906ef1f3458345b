/*
 * Checks three building blocks of a room: a value that tells its observers about changes, a router
 * that hands each route to the maker set for it, and static look-ups over a shared set of stores.
 * An observer is heard for as long as its token is held. The router and the stores may have empty
 * places, and then answer with nothing instead of failing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataservice/QVRoomItem.h"
#include "roomkit/Observable.h"
#include "roomkit/RoomRouter.h"
#include "roomkit/RoomStores.h"
#include "screens/BaseUIViewController.h"

namespace {

TEST(Observable, ObserversHearOnlyChangesAndStopWithTheirToken) {
  Observable<int> value{1};
  std::vector<int> first;
  std::vector<int> second;
  // Observing does not report the current value: neither list starts with 1.
  auto a = value.observe([&](const int& v) { first.push_back(v); });
  auto b = value.observe([&](const int& v) { second.push_back(v); });
  value.set(1);  // unchanged: nobody hears it
  value.set(2);
  b.reset();
  value.set(3);
  EXPECT_EQ(value.get(), 3);
  EXPECT_EQ(first, (std::vector<int>{2, 3}));
  EXPECT_EQ(second, (std::vector<int>{2}));
}

TEST(Observable, AnObserverMayDropAnotherDuringAChange) {
  Observable<int> value;
  platform::ObserverToken later;
  int laterCalls = 0;
  // The first observer drops the second while set(5) is still going through them, so the second
  // must be skipped although it was registered when the change began.
  auto first = value.observe([&](const int&) { later.reset(); });
  later = value.observe([&](const int&) { ++laterCalls; });
  value.set(5);
  EXPECT_EQ(laterCalls, 0);
}

TEST(Observable, ATokenOutlivingItsValueDoesNothing) {
  platform::ObserverToken token;
  {
    Observable<std::string> value;
    token = value.observe([](const std::string&) {});
  }
  token.reset();
  EXPECT_FALSE(token.isActive());
}

TEST(RoomRouter, EachRouteGoesToItsOwnMakerAndAMissingMakerOpensNothing) {
  RoomRouter router;
  std::vector<std::string> opened;
  router.recharge = [&](const RechargeRoute& r) {
    opened.push_back("recharge " + r.roomId + " " + r.amount.value_or("-"));
    return std::make_shared<BaseUIViewController>();
  };
  router.vipCenter = [&](const VipCenterRoute& r) {
    opened.push_back("vip " + std::to_string(static_cast<int>(r.page)));
    return std::make_shared<BaseUIViewController>();
  };
  EXPECT_TRUE(router.screenFor(RechargeRoute{RechargeRoute::Entry::kModeChooser, "7", "1,2", "600"}));
  EXPECT_TRUE(router.screenFor(VipCenterRoute{"7", "1", VipCenterRoute::Page::kNobility}));
  // No login maker is set, so the router returns null instead of calling an empty function.
  EXPECT_FALSE(router.screenFor(LoginRoute{RemindLoginViewController::PushType::kScreen, {}}));
  EXPECT_EQ(opened, (std::vector<std::string>{"recharge 7 600", "vip 2"}));
}

TEST(RoomStores, WithoutInstalledStoresLookUpsAnswerNothingAtOnce) {
  // The shared stores belong to the whole process, so the test puts them back at the end. Its
  // checks are EXPECTs, which let it run on to that line after a failure.
  const RoomStores saved = RoomStores::shared();
  RoomStores::shared() = {};
  bool answered = false;
  RoomStores::selectGiftItemWithGiftId("101", [&](const std::optional<GiftItem>& gift) {
    answered = true;
    EXPECT_FALSE(gift);
  });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(RoomStores::getGiftItemWithGiftId("101"));
  bool listed = false;
  RoomStores::selectSuperGiftList([&](const std::vector<GiftItem>& gifts) {
    listed = true;
    EXPECT_TRUE(gifts.empty());
  });
  EXPECT_TRUE(listed);
  RoomStores::insertVisterRoomItem(QVRoomItem{});  // no store: nothing happens
  RoomStores::shared() = saved;
}

}  // namespace
