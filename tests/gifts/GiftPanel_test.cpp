// The gift panel in a room's main view: tabs and grids, choosing, the count, the balance, the send
// chain with its lock, package sends, the nobility page and the announcement of an own send.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gifts/GiftDataBase.h"
#include "gifts/GiftPanelTestSupport.h"
#include "gifts/panel/GiftPanelViewController.h"
#include "gifts/panel/GiftSendEvents.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchSimulator.h"

namespace {

namespace ui = platform::ui;

// The room screen as the panel's delegate.
class RecordingGiftRoom : public QVGiftViewControllerDelegate {
 public:
  // Callbacks with a flag are recorded as two different words, so one comparison of the vector
  // checks the order, the kind and the flag together.
  std::vector<std::string> calls;
  void giftViewHideButtonDidSelected() override { calls.emplace_back("hide"); }
  void giftViewAnimationDifFinished(bool visible) override { calls.push_back(visible ? "shown" : "hidden"); }
  void rechargeButtonPressed() override { calls.emplace_back("recharge"); }
  void needLoginFirstWithGiftController() override { calls.emplace_back("login"); }
  void giftItemDidClicked(bool loggedIn) override { calls.push_back(loggedIn ? "tapped" : "tappedByGuest"); }
  void sendGiftFromNimbleGiftComplete() override { calls.emplace_back("oneTapSent"); }
};

// Gives each test a room, three catalogue tabs and a main view, but no panel yet: a test changes
// the services or people first and then calls open(), because the panel reads them while it opens.
// Sends go through send(), which also prepares alertTitle().
class GiftPanelTest : public ::testing::Test {
 protected:
  // Declared first, so the environment is destroyed after the panel, the views and the observers
  // that use it.
  GiftPanelEnvironment env;
  std::shared_ptr<RecordingGiftRoom> room = std::make_shared<RecordingGiftRoom>();
  std::shared_ptr<ui::View> mainView;
  std::shared_ptr<GiftPanelViewController> panel;
  std::vector<platform::UserInfo> announced;
  // Declared after `announced`, so this token is destroyed before the vector its callback writes
  // to.
  platform::ObserverToken announcements = platform::NotificationCenter::defaultCenter().observe(
      GiftSendEventCompletedNotification, nullptr,
      [this](const platform::Notification& n) { announced.push_back(n.userInfo); });

  GiftPanelTest() {
    auto& catalogue = env.services->catalogue;
    // Index i in tab 0 has base id 101 + i and the name 热i, so index 4 is "105". Nine gifts are
    // one more than a page of eight holds, which gives this grid a second page. The user ids 101
    // and 102 used below have nothing to do with these gift ids.
    for (int i = 0; i < 9; ++i)
      catalogue.push_back(panelGift(std::to_string(101 + i), "101", "热门", "热" + std::to_string(i)));
    // Tabs 1 and 2 hold one gift each, so their grids have a single page. The high price is there
    // to push a total beyond 32 bits.
    catalogue.push_back(panelGift("201", "201", "豪华", "跑车", "500000"));
    catalogue.push_back(panelGift("301", "301", "贵族专用", "LV钱包", "1000"));
    // These are the people offered as receivers. The list set next is the whole room and includes
    // the user too, which a send depends on.
    env.members->giftList = {giftUser("101"), giftUser("102")};
    env.members->users = RoomMembers::UserList{giftUser("20000001"), giftUser("101"), giftUser("102")};
    env.members->currentMic = "101";
    // The main view starts 20 points down and is 548 high, so it ends at the window's lower edge
    // of 568.
    mainView = std::make_shared<ui::View>(ui::Rect{0, 20, 320, 548});
    env.window->addSubview(mainView);
  }

  // The login comes before the panel is made, and the delegate is set before the panel is shown,
  // so "shown" is the first entry in room->calls. An empty `loggedIn` branch leaves the guest
  // state of the environment, and `nobility` is then ignored.
  void open(bool loggedIn = true, int32_t nobility = 0) {
    if (loggedIn) env.logIn(nobility);
    panel = GiftPanelViewController::make(env.context, env.services);
    panel->setDelegate(room);
    panel->view()->setFrame(mainView->bounds());
    mainView->addSubview(panel->view());
    panel->setControllerType(ReceiverSource::kChosenFromList);
    panel->animationContentViewWithVisibility(true);
    settle();
  }
  // One virtual second lets animations and delayed work finish. It also counts towards the lock
  // after a send, so a test about the lock advances the clock by its own steps.
  void settle() { env.loop.advance(platform::seconds(1)); }
  std::shared_ptr<QVGiftPannel> grid(std::size_t tab) { return panel->gridOfTab(tab); }
  // The tab needs to settle before its grid is used. A failed ASSERT in here leaves only this
  // helper, and the calling test carries on.
  void choose(std::size_t tab, std::size_t index) {
    panel->slideSwitchView()->setCurrentIndex(tab);
    settle();
    auto g = grid(tab);
    ASSERT_TRUE(g);
    // A tap lands where the cell is, so its page has to be the one in view: index 8 lies on page
    // 1, indexes 0 to 7 on page 0.
    g->showPage(g->geometry().pageOf(index));
    ASSERT_TRUE(ui::TouchSimulator::tapView(g->cellAt(index)));
  }
  // Calls the button's handler directly, without a touch, so the sheet need not have finished
  // moving. In these tests tag 405 means 66, 412 means 9999, and 413 starts typing a count.
  void tapCount(int tag) {
    auto button = std::dynamic_pointer_cast<ui::Control>(panel->numberSelectView()->viewWithTag(tag));
    ASSERT_TRUE(button);
    panel->onNumberSelectButtonClick(*button);
  }
  // The title of the alert the last send showed ("" for none).
  std::string alertTitle() {
    // The panel goes on returning its last alert after it was dismissed, so the same pointer as
    // before the send means that this send showed none.
    auto alert = panel->lastAlert();
    if (alert == before_) return {};
    return alert && alert->titleLabel() ? alert->titleLabel()->text() : std::string();
  }
  void dismissAlert() {
    if (auto alert = panel->lastAlert()) alert->dismissWithClickedButtonIndex(0, false);
  }
  // The old alert is noted before the send; noted afterwards, a new alert would count as old.
  // sendSelectedGift() is called directly, which lets a test send even where the button is
  // disabled.
  void send() {
    dismissAlert();
    before_ = panel->lastAlert();
    panel->sendSelectedGift();
  }
  // Owns the alert and does not merely remember its address, so a later alert cannot be created at
  // the same address and be taken for the old one. Null until the first send(), in which case any
  // alert counts as new.
  std::shared_ptr<CommandAlertView> before_;
};

TEST_F(GiftPanelTest, TabsFollowTheCatalogueAndGridsPageTheirGifts) {
  open();
  ASSERT_EQ(panel->tabs().size(), 3U);
  EXPECT_EQ(panel->tabs()[0].title, "热门");
  auto hot = grid(0);
  ASSERT_TRUE(hot);
  EXPECT_EQ(hot->tableNumber(), 2);
  EXPECT_EQ(hot->pageControl()->numberOfPages(), 2);
  // The ninth gift stands alone at the top left of the second page.
  const auto ninth = hot->cellAt(8);
  ASSERT_TRUE(ninth);
  // A cell's centre is relative to its page, so the first cells of two pages have equal centres.
  // The page's own offset, one grid width, is what the next check covers.
  EXPECT_EQ(ninth->center(), hot->cellAt(0)->center());
  EXPECT_EQ(ninth->superview()->frame().x(), hot->bounds().width());
  EXPECT_EQ(ninth->giftPriceLabel()->text(), "10KuvKuv币");
}

TEST_F(GiftPanelTest, WithPackageGiftsThePanelOpensOnThePackageTabShowingCountsAndEndTimes) {
  // Set before open(), because the choice of the opening tab depends on it. One gift has four
  // left, the other is used up.
  env.services->packages->list = {packageGift("50", 4, true), packageGift("51", 0, false)};
  open();
  ASSERT_EQ(panel->tabs().size(), 4U);
  EXPECT_EQ(panel->tabs().back(), (GiftTab{"99999", "包裹"}));
  // The package tab stands behind the three catalogue tabs, so its index is 3.
  EXPECT_EQ(panel->selectedTab(), std::optional<std::size_t>(3));
  settle();
  auto package = grid(3);
  ASSERT_TRUE(package);
  // Only the gifts with a count are offered.
  ASSERT_EQ(package->giftsList().size(), 1U);
  const auto cell = package->cellAt(0);
  EXPECT_FALSE(cell->redPoint()->isHidden());
  EXPECT_EQ(cell->numberLabel()->text(), "4");
  // In a package cell the label that shows the price elsewhere carries the end time.
  EXPECT_EQ(cell->giftPriceLabel()->text(), "2026-12-31");
}

TEST_F(GiftPanelTest, AGuestsTapReportsTheTapAndSelectsNothing) {
  open(false);
  choose(0, 2);
  // "shown" comes from opening the panel. The exact comparison also proves that the tap was
  // reported once and not as that of a logged-in user.
  EXPECT_EQ(room->calls, (std::vector<std::string>{"shown", "tappedByGuest"}));
  EXPECT_FALSE(panel->selectedGiftItem());
  EXPECT_FALSE(grid(0)->cellAt(2)->isHighlighted());
  EXPECT_FALSE(panel->presentButton()->isEnabled());
  EXPECT_EQ(panel->wealthValueLabel()->text(), "0");
}

TEST_F(GiftPanelTest, ChoosingMovesTheHighlightAndEnablesSending) {
  open();
  EXPECT_FALSE(panel->presentButton()->isEnabled());
  choose(0, 1);
  ASSERT_TRUE(panel->selectedGiftItem());
  // Index 1 is the second gift, 101 + 1.
  EXPECT_EQ(panel->selectedGiftItem()->gift_baseGoodId, "102");
  EXPECT_TRUE(panel->presentButton()->isEnabled());
  EXPECT_EQ(panel->selectedGiftNameLabel()->text(), "热1");
  EXPECT_EQ(panel->selectGiftAlertLabel()->text(), "已选择");
  auto hot = grid(0);
  EXPECT_TRUE(hot->cellAt(1)->isHighlighted());
  choose(0, 9 - 1);  // the second page
  EXPECT_TRUE(hot->cellAt(8)->isHighlighted());
  // Goes back to the first page to look at the cell chosen earlier: a highlight left there would
  // be out of view while the second page is shown.
  hot->showPage(0);
  EXPECT_FALSE(hot->cellAt(1)->isHighlighted());
  // The chosen gift again keeps its highlight.
  choose(0, 8);
  EXPECT_TRUE(hot->cellAt(8)->isHighlighted());
}

TEST_F(GiftPanelTest, TheBalanceShowsWhatArrivesAndAFailureChangesNothing) {
  open();
  // Opening the panel as a logged-in user has already asked once, so the answer below needs no
  // further call.
  ASSERT_EQ(env.services->balanceRequests.size(), 1U);
  EXPECT_TRUE(panel->wealthInfoHolderView()->isHidden());
  env.services->answerBalance(GiftPanelServices::BalanceAnswer::kCoins, "1200");
  EXPECT_EQ(panel->wealthValueLabel()->text(), "1200");
  EXPECT_FALSE(panel->wealthInfoHolderView()->isHidden());
  EXPECT_EQ(env.services->activities->count("balance(1200)"), 1U);
  panel->loadWealtyInfo();
  env.services->answerBalance(GiftPanelServices::BalanceAnswer::kFailed, "");
  // A failed request keeps the last known number but hides its holder view, so 1200 stays
  // available without being shown as current.
  EXPECT_EQ(panel->userKuvCoinNumber(), "1200");
  EXPECT_TRUE(panel->wealthInfoHolderView()->isHidden());
}

TEST_F(GiftPanelTest, TheCountSheetSetsACountAndTheTypedCountIsCapped) {
  // Lowered before the panel opens, so that a typed 8000 exceeds the cap and 500 sits exactly on
  // it.
  env.services->maxCount = 500;
  open();
  EXPECT_EQ(panel->selectGiftNumberLabel()->text(), "1个");
  ui::Control dummy;
  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  EXPECT_TRUE(panel->numberSelectPannelIsShow());
  // A fixed count takes effect at once and closes the sheet, while 413 below keeps the panel
  // waiting for input.
  tapCount(405);
  settle();
  EXPECT_EQ(panel->selectedPresentGiftNumber(), 66);
  EXPECT_EQ(panel->selectGiftNumberLabel()->text(), "66个");
  EXPECT_FALSE(panel->numberSelectPannelIsShow());

  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  tapCount(413);
  EXPECT_TRUE(panel->isInputingGiftNumber());
  EXPECT_TRUE(panel->hiddenTextField()->isEditing());
  struct Case {
    const char* typed;
    int64_t count;
  };
  // The number pad takes digits only; the cap holds.
  for (const auto& c : std::vector<Case>{{"12", 12}, {"0", 0}, {"8000", 500}, {"500", 500}}) {
    // insertText() adds to what is there, so the field is emptied first; otherwise "0" after "12"
    // would read as 120.
    panel->hiddenTextField()->setText("");
    panel->hiddenTextField()->insertText(c.typed);
    // 8000 is cut to 500 and 500 stays as it is. A typed 0 is kept as 0 and not raised to 1;
    // refusing it is left to the send.
    EXPECT_EQ(panel->selectedPresentGiftNumber(), c.count) << c.typed;
  }
  // The room's gift button first ends the typing, and only that.
  EXPECT_TRUE(panel->inputGiftNumberResignFirstResponder());
  // The return value tells whether there was typing to end, so the second call answers false and
  // the caller can go on with its usual action.
  EXPECT_FALSE(panel->inputGiftNumberResignFirstResponder());
  settle();
  // Reopening the sheet after the typed count opens the keyboard again.
  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  EXPECT_TRUE(panel->isInputingGiftNumber());
}

TEST_F(GiftPanelTest, ACatalogueSendGoesToTheRoomAndLocksTheButtonForOneAndAHalfSeconds) {
  open();
  // The dearest gift together with the largest fixed count gives the total checked below.
  choose(1, 0);
  ui::Control dummy;
  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  tapCount(412);
  send();
  EXPECT_EQ(alertTitle(), "");
  ASSERT_EQ(env.actions->gifts.size(), 1U);
  const auto& order = env.actions->gifts[0];
  // The order carries both ids as numbers: "9201" is the good id made from base id "201".
  EXPECT_EQ(order.goodId, 9201);
  EXPECT_EQ(order.baseGoodId, 201);
  EXPECT_EQ(order.count, 9999);
  // Nobody was picked by hand. User 101 is first in the receiver list and also on the microphone.
  EXPECT_EQ(order.receiverId, 101);
  EXPECT_FALSE(order.isPrivate);
  EXPECT_EQ(order.source, GiftOrder::Source::kCatalogue);
  // 500000 × 9999, beyond 32 bits.
  EXPECT_EQ(panel->sendGiftTotalCoinNumber(), "4999500000");
  // The same total goes to the activity manager, as text and once, so no narrower number type
  // comes between.
  EXPECT_EQ(env.services->activities->count("price(4999500000)"), 1U);
  EXPECT_EQ(env.eventLabels("sendGiftEvent"), (std::vector<std::string>{"点击赠送"}));
  EXPECT_FALSE(panel->presentButton()->isEnabled());
  // Another choice during the lock does not free the button.
  env.loop.advance(platform::seconds(1.0));
  // Choosing a receiver makes the panel work out the button's state again, and the lock has to win
  // over a complete choice.
  panel->didSelectedRowUserItem(giftUser("102"));
  EXPECT_TRUE(panel->inSendBlock());
  EXPECT_FALSE(panel->presentButton()->isEnabled());
  // 1.0 and 0.6 seconds make 1.6, just past the lock of 1.5. The gift is still chosen, so the
  // button comes back by itself.
  env.loop.advance(platform::seconds(0.6));
  EXPECT_FALSE(panel->inSendBlock());
  EXPECT_TRUE(panel->presentButton()->isEnabled());
}

TEST_F(GiftPanelTest, RefusedSendsShowTheirAlertAndSendNothing) {
  open();
  // Nothing is chosen yet, so the missing gift is the first thing refused. Each later step repairs
  // one condition and breaks the next.
  send();
  EXPECT_EQ(alertTitle(), "请先选择个礼物再发送啊亲");
  dismissAlert();
  choose(0, 0);
  ui::Control dummy;
  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  tapCount(413);
  // Typing reaches a count of 0, which none of the fixed counts used here gives.
  panel->hiddenTextField()->insertText("0");
  panel->inputGiftNumberResignFirstResponder();
  send();
  EXPECT_EQ(alertTitle(), "请先搞个正常的礼物数量啊亲");
  // Not in the room's user list.
  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  // Restores a usable count, so the next refusal can only come from the user list.
  tapCount(401);
  // The receiver 101 stays in the list and the sender 20000001 is gone, so the refusal concerns
  // the sender.
  env.members->users = RoomMembers::UserList{giftUser("101")};
  send();
  EXPECT_EQ(alertTitle(), "您购买此商品的权限不够");
  EXPECT_TRUE(env.actions->gifts.empty());
}

TEST_F(GiftPanelTest, TheNobilityAlertsRightButtonOpensTheNobilityPage) {
  // With 101 already on the current microphone, all three places are taken, and the route below
  // must name them in the order left, current, right.
  env.members->leftMic = "100";
  env.members->rightMic = "102";
  // Nobility 1 is too low for the gift in tab 2, while the login and the receiver are in order.
  open(true, 1);
  choose(2, 0);
  send();
  EXPECT_EQ(alertTitle(), "稀有礼物，仅供伯爵及伯爵以上贵族级别使用");
  auto alert = panel->lastAlert();
  ASSERT_TRUE(alert);
  // The handler gets the alert as an argument, and the tag says which alert was answered. That the
  // room id has the same digits is chance.
  EXPECT_EQ(alert->tag(), 10001);
  panel->commandAlert(*alert, CommandAlertView::kRightButtonIndex);
  ASSERT_EQ(env.actions->routes.size(), 1U);
  // get_if gives null for any other kind of route, which the assertion reports before the fields
  // are read.
  const auto* vip = std::get_if<VipCenterRoute>(&env.actions->routes[0]);
  ASSERT_TRUE(vip);
  EXPECT_EQ(vip->roomId, "10001");
  EXPECT_EQ(vip->anchorIds, "100,101,102");
  EXPECT_EQ(vip->page, VipCenterRoute::Page::kNobility);
  EXPECT_TRUE(env.actions->gifts.empty());
}

TEST_F(GiftPanelTest, APackageSendGoesToThePerformerOnTheMicrophoneAndWaitsForThePackage) {
  env.services->packages->list = {packageGift("50", 5, true)};
  open();
  // A different receiver is picked on purpose: the send below must still go to 101, who is on the
  // microphone.
  panel->didSelectedRowUserItem(giftUser("102"));
  choose(3, 0);
  ui::Control dummy;
  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  // Tag 402 means 5, which is the whole package.
  tapCount(402);
  send();
  // Good id 950, base id 50, five pieces, to user 101. The order goes through the package holder,
  // so the room's own list of gifts stays empty.
  EXPECT_EQ(env.services->packages->sends, (std::vector<std::string>{"5x950/50->101"}));
  EXPECT_TRUE(env.actions->gifts.empty());
  EXPECT_FALSE(panel->presentButton()->isEnabled());
  // The fake does not count down by itself, so the used-up gift is put in place before the
  // notification makes the panel read the package again.
  env.services->packages->list = {packageGift("50", 0, true)};
  platform::NotificationCenter::defaultCenter().post(kPackageGiftNumberChangedNotification);
  // Nothing is left: the grid empties and the choice goes.
  EXPECT_FALSE(panel->selectedGiftItem());
  EXPECT_TRUE(grid(3)->giftsList().empty());
  EXPECT_FALSE(panel->presentButton()->isEnabled());
}

TEST_F(GiftPanelTest, OnlyTheUsersOwnReportOfTheSentGiftIsAnnouncedOnce) {
  open();
  // Index 4 is base id "105", which the reports below repeat or deliberately miss.
  choose(0, 4);
  ui::Control dummy;
  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  tapCount(405);
  send();
  // Somebody else's gift, then the user's own other gift: nothing.
  env.members->present("102", "105", 66);
  // The first report has the right gift and count but another sender; this one has the right
  // sender but another gift. Neither may use up the waiting announcement.
  env.members->present("20000001", "101", 1);
  EXPECT_TRUE(announced.empty());
  // Choosing another gift meanwhile does not change what is announced.
  choose(0, 0);
  env.members->present("20000001", "105", 66);
  ASSERT_EQ(announced.size(), 1U);
  // The pointer form of any_cast gives null if the stored type differs, so the assertion can
  // report it. The value form used for the number would throw instead.
  const auto* gift = std::any_cast<GiftItem>(&announced[0].at(kGiftSendEventGiftInfoKey));
  ASSERT_TRUE(gift);
  EXPECT_EQ(gift->gift_baseGoodId, "105");
  EXPECT_EQ(std::any_cast<std::string>(announced[0].at(kGiftSendEventGiftNumberKey)), "66");
  // The first matching report used up the sent gift, so an identical second one finds nothing left
  // to announce.
  env.members->present("20000001", "105", 66);
  EXPECT_EQ(announced.size(), 1U);
}

TEST_F(GiftPanelTest, AOneTapSendWithNobodyOnTheMicrophoneSaysSoOnceAndIsNotAnnounced) {
  // Nobody to give to in the panel either, and a gift chosen: the next ordinary send lacks only the receiver.
  env.members->giftList.clear();
  open();
  choose(0, 0);
  // The one-tap send takes its receiver from the microphone and not from the panel's list, so
  // clearing this is what makes it fail.
  env.members->currentMic.reset();
  panel->onReceivedNimbleGiftClickWithItem(panelGift("101", "101", "热门", "热0"), 66);
  EXPECT_EQ(alertTitle(), "当前麦上没有用户，无法发送礼物");
  // The different alert shows that this is an ordinary send again. A leftover one-tap state would
  // have complained about the microphone.
  send();
  EXPECT_EQ(alertTitle(), "请先选择个接收用户啊亲");

  // With somebody on the microphone the one-tap send succeeds although the panel still has no
  // receiver of its own.
  env.members->currentMic = "101";
  panel->onReceivedNimbleGiftClickWithItem(panelGift("101", "101", "热门", "热0"), 66);
  ASSERT_EQ(env.actions->gifts.size(), 1U);
  EXPECT_EQ(env.actions->gifts[0].receiverId, 101);
  EXPECT_EQ(env.actions->gifts[0].count, 66);
  EXPECT_EQ(room->calls.back(), "oneTapSent");
  // Sender, gift and count all match what was sent; a one-tap send is kept from being announced by
  // its kind alone.
  env.members->present("20000001", "101", 66);
  EXPECT_TRUE(announced.empty());
}

TEST_F(GiftPanelTest, AfterAOneTapSendTheSendButtonSendsWhatThePanelShows) {
  open();
  // The user's own choice is one of "103". The one-tap send below differs in gift and in count, so
  // anything it leaves behind would show.
  choose(0, 2);
  ASSERT_TRUE(panel->selectedGiftItem());
  panel->onReceivedNimbleGiftClickWithItem(panelGift("201", "201", "豪华", "跑车", "500000"), 66);
  ASSERT_EQ(env.actions->gifts.size(), 1U);
  EXPECT_EQ(env.actions->gifts[0].count, 66);
  // The panel still holds, and shows, the user's own choice: one of the third hot gift.
  ASSERT_TRUE(panel->selectedGiftItem());
  EXPECT_EQ(panel->selectedGiftItem()->gift_baseGoodId, "103");
  EXPECT_EQ(panel->selectedPresentGiftNumber(), 1);
  EXPECT_EQ(panel->selectGiftNumberLabel()->text(), "1个");
  EXPECT_EQ(panel->selectedGiftNameLabel()->text(), "热2");
  // Longer than the lock of 1.5 seconds, so a lock from the first send cannot influence the
  // second.
  env.loop.advance(platform::seconds(1.6));
  send();
  ASSERT_EQ(env.actions->gifts.size(), 2U);
  EXPECT_EQ(env.actions->gifts[1].baseGoodId, 103);
  EXPECT_EQ(env.actions->gifts[1].count, 1);
}

TEST_F(GiftPanelTest, AfterAOneTapSendWithNothingChosenTheSendButtonAsksForAGift) {
  open();
  panel->onReceivedNimbleGiftClickWithItem(panelGift("201", "201", "豪华", "跑车", "500000"), 66);
  ASSERT_EQ(env.actions->gifts.size(), 1U);
  EXPECT_EQ(panel->selectedGiftNameLabel()->isHidden(), true);
  env.loop.advance(platform::seconds(1.6));
  // The lock has run out by now, so the button is disabled for want of a gift.
  EXPECT_FALSE(panel->presentButton()->isEnabled());
  send();
  EXPECT_EQ(alertTitle(), "请先选择个礼物再发送啊亲");
  EXPECT_EQ(env.actions->gifts.size(), 1U);
}

TEST_F(GiftPanelTest, ARefusedOneTapSendLeavesTheNextSendAnOrdinaryOne) {
  // Without a receiver list the two kinds of send can be told apart: the one-tap send would go to
  // 101 on the microphone, the ordinary one has to ask for a receiver.
  env.members->giftList.clear();
  open(true, 1);
  // Refused for the nobility: the one-tap marks must not outlive the refusal.
  panel->onReceivedNimbleGiftClickWithItem(panelGift("301", "301", "贵族专用", "LV钱包", "1000"), 1);
  EXPECT_EQ(alertTitle(), "稀有礼物，仅供伯爵及伯爵以上贵族级别使用");
  dismissAlert();
  choose(0, 0);
  send();
  EXPECT_EQ(alertTitle(), "请先选择个接收用户啊亲");
  // A receiver picked by hand completes the ordinary send, although the list offers nobody.
  panel->didSelectedRowUserItem(giftUser("101"));
  send();
  ASSERT_EQ(env.actions->gifts.size(), 1U);
  // Neither the refused one-tap send nor the ordinary one after it may report a finished one-tap
  // send.
  EXPECT_EQ(std::count(room->calls.begin(), room->calls.end(), "oneTapSent"), 0);
}

// ---- The panel's paths a finger takes ---------------------------------------------------------------

// A drag along the middle row of the grid shown on tab `tab`, by `dx` points.
void dragGrid(const std::shared_ptr<QVGiftPannel>& grid, double dx) {
  // The swipe takes bare points without a view, so the grid's bounds are converted out of its own
  // coordinates first.
  const auto frame = grid->convertRectTo(grid->bounds(), nullptr);
  const ui::Point middle{frame.midX(), frame.midY()};
  ui::TouchSimulator::swipe(middle, ui::Point{middle.x + dx, middle.y});
}

TEST_F(GiftPanelTest, DraggingPastAGridsEdgeTurnsToTheNeighbouringTab) {
  open();
  ASSERT_EQ(panel->tabs().size(), 3U);
  struct Case {
    const char* name;
    std::size_t from;
    double dx;  // positive: the finger moves right, pulling at the left edge
    std::size_t to;
  };
  // The tabs form a ring: pulling right at tab 0 leads to tab 2, and pulling left at tab 2 leads
  // to tab 0.
  const std::vector<Case> cases = {
      {"right edge of the one-page tab", 1, -120, 2},
      {"left edge of the one-page tab", 1, 120, 0},
      {"left edge of the first tab goes round to the last", 0, 120, 2},
      {"right edge of the last tab goes round to the first", 2, -120, 0},
  };
  for (const auto& c : cases) {
    panel->slideSwitchView()->setCurrentIndex(c.from);
    settle();
    auto g = grid(c.from);
    ASSERT_TRUE(g) << c.name;
    // Brings the page at the pulled edge into view. For two pages a leftward drag starts on 2 - 1
    // = 1, the last page, and a rightward one on 2 - 2 = 0, the first.
    g->showPage(g->tableNumber() - (c.dx < 0 ? 1 : g->tableNumber()));
    dragGrid(g, c.dx);
    settle();
    EXPECT_EQ(panel->selectedTab(), std::optional<std::size_t>(c.to)) << c.name;
  }
  // Inside a grid of two pages a drag only turns its page.
  panel->slideSwitchView()->setCurrentIndex(0);
  settle();
  // Starts on the first page, so a drag to the left still has a page to turn to within the grid.
  grid(0)->showPage(0);
  dragGrid(grid(0), -200);
  settle();
  EXPECT_EQ(panel->selectedTab(), std::optional<std::size_t>(0));
  EXPECT_EQ(grid(0)->pageControl()->currentPage(), 1);
}

TEST_F(GiftPanelTest, ANewCatalogueRebuildsTheTabsAndGrids) {
  open();
  ASSERT_EQ(panel->tabs().size(), 3U);
  auto& catalogue = env.services->catalogue;
  // Removes indexes 1 to 8, which leaves the first hot gift and the two other categories; the new
  // one below becomes the fourth tab.
  catalogue.erase(catalogue.begin() + 1, catalogue.begin() + 9);  // eight hot gifts go
  catalogue.push_back(panelGift("401", "401", "节日", "灯笼"));
  // The panel does not notice changes to the vector until this is posted.
  platform::NotificationCenter::defaultCenter().post(kUpdateGiftListCompletedNotification);
  settle();
  ASSERT_EQ(panel->tabs().size(), 4U);
  EXPECT_EQ(panel->tabs()[3].title, "节日");
  panel->slideSwitchView()->setCurrentIndex(0);
  settle();
  ASSERT_TRUE(grid(0));
  EXPECT_EQ(grid(0)->giftsList().size(), 1U);
  // Two pages have become one, so the grid was laid out again and not just given fewer gifts.
  EXPECT_EQ(grid(0)->tableNumber(), 1);
  // A catalogue that empties shows the failure picture instead of tabs.
  catalogue.clear();
  platform::NotificationCenter::defaultCenter().post(kUpdateGiftListCompletedNotification);
  settle();
  EXPECT_TRUE(panel->tabs().empty());
  ASSERT_TRUE(panel->loadFailedImageView());
  // Being held by the panel is not enough; the picture must also be placed in a view.
  EXPECT_TRUE(panel->loadFailedImageView()->superview());
}

TEST_F(GiftPanelTest, AnEmptyCatalogueShowsItsPictureOrWaitsWhileTheCatalogueLoads) {
  env.services->catalogue.clear();
  // While the catalogue is busy an empty list is not a failure yet, so neither tabs nor the
  // picture appear.
  env.services->busy = true;
  open();
  EXPECT_TRUE(panel->tabs().empty());
  EXPECT_FALSE(panel->loadFailedImageView());
  env.services->busy = false;
  // Clearing the flag tells nobody, so the panel is asked to load again by hand.
  panel->loadGiftPannel();
  settle();
  const auto picture = panel->loadFailedImageView();
  ASSERT_TRUE(picture);
  ASSERT_TRUE(picture->image());
  // The picture stands in the gift area, drawn: its middle is not the page's plain grey.
  const auto frame = picture->frame();
  EXPECT_GT(frame.width(), 40);
  EXPECT_GE(frame.x(), 0);
  EXPECT_LE(frame.maxX(), 320);
  // Rendered at scale 1, so a point in the panel's view is also the pixel to read.
  const auto shot = ui::renderView(*panel->view(), 1);
  // Taken halfway across and 70 percent down the picture, then converted into the coordinates of
  // the rendered view.
  const auto at = picture->convertPointTo(ui::Point{frame.width() / 2, frame.height() * 0.7}, panel->view().get());
  const auto colour = shot->pixelAt(static_cast<int>(at.x), static_cast<int>(at.y));
  EXPECT_LT(colour.r, 0.9) << "the middle of the picture is as light as the page";
  EXPECT_FALSE(panel->presentButton()->isEnabled());
}

TEST_F(GiftPanelTest, TheReceiverListPicksAReceiverAndFollowsTheRoom) {
  open();
  EXPECT_EQ(panel->selectedUserNameLabel()->text(), "用户101");
  // Kept to be compared by pointer: the picture must change while the list is open and be this
  // same one after it closes.
  const auto closedPicture = panel->userSelectButton()->backgroundImage(ui::ControlStateNormal);
  ASSERT_TRUE(closedPicture);
  ASSERT_TRUE(ui::TouchSimulator::tapView(panel->userSelectButton()));
  settle();
  auto list = panel->userListPopView();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->contactUserList().size(), 2U);
  const auto openPicture = panel->userSelectButton()->backgroundImage(ui::ControlStateNormal);
  ASSERT_TRUE(openPicture);
  EXPECT_NE(openPicture, closedPicture);
  // Somebody comes on the microphone while the list is open: the list shows them too.
  env.members->giftList.push_back(giftUser("103"));
  // Adding to giftList is silent; this is the signal on which the open list reads the people
  // again.
  env.members->contactChanged.fire();
  EXPECT_EQ(list->contactUserList().size(), 3U);
  auto table = list->contentVC()->tableView();
  ASSERT_TRUE(table);
  // Lays the table out first, so that the new rows have cells a tap can find.
  table->layoutIfNeeded();
  // Row 1 is the second person, 102; the one added last stands at row 2.
  ASSERT_TRUE(ui::TouchSimulator::tapView(table->cellForRowAtIndexPath(ui::IndexPath{0, 1})));
  settle();
  EXPECT_EQ(panel->selectedUserItem()->userID, "102");
  EXPECT_EQ(panel->selectedUserNameLabel()->text(), "用户102");
  EXPECT_FALSE(panel->userListPopView());
  EXPECT_EQ(panel->userSelectButton()->backgroundImage(ui::ControlStateNormal), closedPicture);
}

TEST_F(GiftPanelTest, TypingACountLaysAMaskOverThePanelUntilTheKeyboardGoes) {
  open();
  ui::Control dummy;
  panel->onSwitchNumberSelectPannel(dummy);
  settle();
  // The open count sheet alone brings no mask; it comes with the typing.
  EXPECT_FALSE(panel->view()->viewWithTag(GiftPanelViewController::kMaskTag));
  tapCount(413);
  settle();
  auto mask = panel->view()->viewWithTag(GiftPanelViewController::kMaskTag);
  ASSERT_TRUE(mask);
  EXPECT_DOUBLE_EQ(mask->alpha(), 1);
  // Under the sheet, over everything else of the room.
  const auto& subviews = panel->view()->subviews();
  const auto position = [&](const ui::View* v) {
    return std::find_if(subviews.begin(), subviews.end(), [&](const auto& s) { return s.get() == v; }) -
           subviews.begin();
  };
  // Later subviews lie on top, so the smaller index means that the mask is below the sheet. A view
  // that is not found gets the index past the end, which makes a missing mask fail here.
  EXPECT_LT(position(mask.get()), position(panel->contentView().get()));
  EXPECT_GT(mask->frame().height(), 0);
  panel->inputGiftNumberResignFirstResponder();
  settle();
  EXPECT_FALSE(panel->view()->viewWithTag(GiftPanelViewController::kMaskTag));
}

TEST_F(GiftPanelTest, ThePanelsButtonsHaveAPictureForEveryState) {
  open();
  struct Case {
    std::string name;
    std::shared_ptr<ui::Button> button;
  };
  std::vector<Case> cases;
  for (const auto& b : GiftCounts::kButtons) {
    // The tag ties a count to its button in the sheet. A tag without a button, or with another
    // kind of view, gives null here and is reported by name in the loop below.
    cases.push_back({"count " + std::to_string(b.count),
                     std::dynamic_pointer_cast<ui::Button>(panel->numberSelectView()->viewWithTag(b.tag))});
  }
  // No package gifts are scripted, so there are just the three catalogue tabs.
  for (int tab = 0; tab < 3; ++tab) {
    cases.push_back({"tab " + std::to_string(tab), panel->slideSwitchView()->tabButton(tab)});
  }
  for (const auto& c : cases) {
    ASSERT_TRUE(c.button) << c.name;
    const auto normal = c.button->backgroundImage(ui::ControlStateNormal);
    const auto chosen = c.button->backgroundImage(ui::ControlStateSelected);
    EXPECT_TRUE(normal) << c.name;
    EXPECT_TRUE(chosen) << c.name;
    EXPECT_NE(normal, chosen) << c.name << ": chosen looks like not chosen";
  }
  EXPECT_TRUE(panel->userSelectButton()->backgroundImage(ui::ControlStateHighlighted));
}

TEST_F(GiftPanelTest, AGuestsSendAsksForTheLoginWithoutAnEvent) {
  open(false);
  // Nothing is chosen either, but the login comes first: the guest is sent to it and gets no
  // request for a gift.
  send();
  EXPECT_EQ(room->calls.back(), "login");
  // A logged-in send records one such event, so an empty list shows that the guest was turned away
  // before that step.
  EXPECT_TRUE(env.eventLabels("sendGiftEvent").empty());
}

}  // namespace
