// The room screen's package gifts, prompt bars, flowers, gift-panel and quick-gift callbacks.
#include <gtest/gtest.h>

#include "LiveRoomScreenFixture.h"
#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "liveroom/RoomScreenNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentGoodsItem.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using S = QVLiveRoomViewController;

// The fake's current user is "10001" by default, so this is a third person: neither the user whose
// private board is looked at nor the performer.
constexpr char kOtherUser[] = "20002";
constexpr char kPerformer[] = "880001";

class LiveRoomScreenGiftPanels : public LiveRoomScreenTest {
 protected:
  // Fills the package store before entering, and enters as a guest, since the fake starts logged
  // out. The store is read when a gift comes in, so a test may still change or clear its entries
  // afterwards.
  void SetUp() override {
    LiveRoomScreenTest::SetUp();
    GiftItem heart;
    heart.gift_baseGoodId = "7001";
    heart.gift_Name = "爱心";
    // The web address differs from the local path stored below, so a test can tell which of the
    // two a board line, a flight or a shape was given.
    heart.gift_Icon = "http://gifts/heart.png";
    heart.gift_Unit = "颗";
    screenServices->packageGifts["7001"] = heart;
    screenServices->packageIcons["7001"] = "/package/7001.png";
    screenServices->packageTips["7001"] = "爱心已送出";
    enter();
  }

  // A package-gift event as the live manager re-posts it.
  void packageGift(const char* notification, const std::string& sender, const std::string& receiver, int count,
                   const std::string& giftId = "7001") {
    postPackageGift(notification, sender, receiver, count, giftId);
  }

  // Null while the screen has no player, which is the case again once all animations have
  // completed.
  [[nodiscard]] std::shared_ptr<PlaceholderAnimationPlayManager> player() const {
    return std::dynamic_pointer_cast<PlaceholderAnimationPlayManager>(screen->animationPlayManager());
  }
  // A copy of the player's items, empty when there is no player. An empty result therefore means
  // "nothing was queued", whether or not a player was made.
  [[nodiscard]] std::vector<PlayItem> queued() const {
    const auto p = player();
    return p ? p->items : std::vector<PlayItem>{};
  }
  [[nodiscard]] std::shared_ptr<PlaceholderGiftPanel> giftPanel() const {
    return std::dynamic_pointer_cast<PlaceholderGiftPanel>(screen->giftViewController());
  }
  [[nodiscard]] std::shared_ptr<PlaceholderFlowerSendPanel> flowerPanel() const {
    return std::dynamic_pointer_cast<PlaceholderFlowerSendPanel>(screen->flowerSendViewController());
  }
  [[nodiscard]] std::string bubbleText() const {
    const auto bubble = screen->textAlertView();
    // The text is taken from the bubble's second subview; a missing bubble, or one with fewer than
    // two subviews, reads as "".
    if (!bubble || bubble->subviews().size() < 2) return {};
    const auto label = std::dynamic_pointer_cast<ui::Label>(bubble->subviews()[1]);
    return label ? label->text() : std::string();
  }
  // Records the own-send flights the screen starts.
  void recordFlights() {
    // Replaces the shared maker, so it must be called before the gift is posted: a flight made
    // earlier is not recorded. The view goes both to the screen and into the list, which keeps it
    // readable after its flight.
    RoomPanelMaker::shared().userGiftAnimationView = [this](const ui::Rect& frame) {
      auto view = std::make_shared<PlaceholderUserGiftAnimationView>(frame);
      flights_.push_back(view);
      return view;
    };
  }
  [[nodiscard]] std::vector<std::string> flownPaths() const {
    std::vector<std::string> paths;
    // Joins the calls of all recorded flights in the order the flights were made, so one flight
    // with one call gives a list of one.
    for (const auto& f : flights_) paths.insert(paths.end(), f->calls.begin(), f->calls.end());
    return paths;
  }
  [[nodiscard]] bool badgeShown() const {
    // The badge may not exist before anything marked the tab; that counts as not shown.
    const auto badge = screen->privateNewMessageAlertView();
    return badge && !badge->isHidden();
  }

 private:
  std::vector<std::shared_ptr<PlaceholderUserGiftAnimationView>> flights_;
};

// ---- Package gifts ---------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenGiftPanels, APackageGiftToTheUserGoesOnBothBoardsWithThePackageGiftsNameAndMarksThePrivateTab) {
  packageGift(QVLiveReceiveDailyVotesGiftNotificationName, kOtherUser, screenServices->userId, 5);
  // Being the receiver is enough to get the line on the private board, although the user did not
  // send the gift.
  ASSERT_EQ(privateBoard()->lines.size(), 1u);
  EXPECT_EQ(privateBoard()->count("loadJsData(1)"), 1u);
  EXPECT_EQ(publicBoard()->count("loadJsData(1)"), 1u);
  // A line's data can be of several kinds; get_if gives null when it is not a gift's dictionary,
  // and the test stops there instead of reading through it.
  const auto* line = std::get_if<platform::UserInfo>(&publicBoard()->lines.back().data);
  ASSERT_TRUE(line);
  // at() throws for a missing key and any_cast for another type, so each comparison also checks
  // that the value is there and is a string. The number is one of these: "5", not 5.
  const auto text = [&](const char* key) { return std::any_cast<std::string>(line->at(key)); };
  EXPECT_EQ(text(PRESENT_INROOM_GIFT_NAME_KEY), "爱心");
  EXPECT_EQ(text(PRESENT_INROOM_GIFT_URL_KEY), "http://gifts/heart.png");
  EXPECT_EQ(text(PRESENT_INROOM_GIFT_UNIT_KEY), "颗");
  EXPECT_EQ(text(PRESENT_INROOM_GIFT_ID_KEY), "7001");
  EXPECT_EQ(text(PRESENT_INROOM_GIFT_NUMBER_KEY), "5");
  EXPECT_EQ(text(PRESENT_INROOM_SRCUSER_ID_KEY), kOtherUser);
  EXPECT_EQ(text(PRESENT_INROOM_DSTUSER_NAME_KEY), "主播");
  // Sender and receiver have different equipment numbers, 3 and 9, so mixing up the two would
  // show. Both are stored as uint64_t and must be read as exactly that type.
  EXPECT_EQ(std::any_cast<uint64_t>(line->at(PRESENT_INROOM_SRCUSEREQUIPSTATE_KEY)), 3u);
  EXPECT_EQ(std::any_cast<uint64_t>(line->at(PRESENT_INROOM_DSTUSEREQUIPSTATE_KEY)), 9u);
  EXPECT_TRUE(badgeShown());
  EXPECT_TRUE(queued().empty());  // another user's ordinary count is not animated
}

TEST_F(LiveRoomScreenGiftPanels, APackageGiftBetweenOthersGoesOnlyOnThePublicBoard) {
  // Neither id is the current user's, so this gift has no business on the private board.
  packageGift(QVLiveReceiveDailyVotesGiftNotificationName, kOtherUser, kPerformer, 5);
  EXPECT_TRUE(privateBoard()->lines.empty());
  EXPECT_EQ(publicBoard()->count("loadJsData(1)"), 1u);
  EXPECT_FALSE(badgeShown());
  // A gift the package store does not know still writes its line, without a name.
  packageGift(QVLiveReceiveDailyVotesGiftNotificationName, kOtherUser, kPerformer, 5, "7999");
  const auto* line = std::get_if<platform::UserInfo>(&publicBoard()->lines.back().data);
  ASSERT_TRUE(line);
  // The name is left out altogether; it is not stored as an empty string.
  EXPECT_EQ(line->count(PRESENT_INROOM_GIFT_NAME_KEY), 0u);
}

TEST_F(LiveRoomScreenGiftPanels, OnlyThePackageRatedCountsAreDrawnAsAShape) {
  // Besides the drawn counts, the table holds both edges: 98 and 99 below, 9999 and 10000 above.
  // 66 is not drawn for a package gift.
  const struct {
    int count;
    bool drawn;
  } cases[] = {{33, false}, {66, false},  {98, false},  {99, true},   {188, true},   {521, true},
               {999, true}, {1314, true}, {6666, true}, {9999, true}, {10000, false}};
  for (const auto& c : cases) {
    // The items pile up in one player, so each row is measured against the size just before it.
    // The size stays 0 up to 98, becomes 1 with 99 and 2 with 188, reaches 7 with 9999 and stays
    // there for 10000.
    const size_t before = queued().size();
    packageGift(QVLiveReceiveDailyVotesGiftNotificationName, kOtherUser, kPerformer, c.count);
    EXPECT_EQ(queued().size(), before + (c.drawn ? 1 : 0)) << c.count;
  }
  const auto items = queued();
  ASSERT_FALSE(items.empty());
  // The first item comes from the row with 99, the first count that is drawn.
  EXPECT_EQ(items[0].aType, 1);
  EXPECT_EQ(items[0].aCount, 99);
  // Path and icon are both the local file from the package store, not the gift's web address that
  // the board line carries.
  EXPECT_EQ(items[0].aPath, "/package/7001.png");
  EXPECT_EQ(items[0].gift_Icon, "/package/7001.png");
  EXPECT_EQ(items[0].userName, "张三");
}

TEST_F(LiveRoomScreenGiftPanels, TheUsersOwnPackageGiftOfAnOrdinaryCountFliesItsIconAndShowsItsTip) {
  // Has to come before the first gift, or its flight would be made by the maker already in place.
  recordFlights();
  packageGift(QVLiveSendDailyVotesGiftSuccessNotificationName, screenServices->userId, kPerformer, 3);
  // Comparing the whole list also proves that one gift starts a single flight with a single call.
  EXPECT_EQ(flownPaths(), std::vector<std::string>{"playAnimationWithGiftIconPath(/package/7001.png)"});
  EXPECT_EQ(bubbleText(), "爱心已送出");
  EXPECT_EQ(privateBoard()->count("loadJsData(1)"), 1u);  // the sender's own line
  EXPECT_FALSE(badgeShown());                             // only a received gift marks the tab
  EXPECT_TRUE(queued().empty());
  // A rated count is drawn as a shape instead of flying.
  packageGift(QVLiveSendDailyVotesGiftSuccessNotificationName, screenServices->userId, kPerformer, 99);
  // Still the one flight of the first gift: the count 99 added a shape and no second flight.
  EXPECT_EQ(flownPaths().size(), 1u);
  EXPECT_EQ(queued().size(), 1u);
}

TEST_F(LiveRoomScreenGiftPanels, APackageGiftWithoutALocalIconNeitherFliesNorQueuesAShape) {
  recordFlights();
  // The gift itself stays known, so its lines are still written; just the local picture that a
  // flight or a shape needs is gone.
  screenServices->packageIcons.clear();
  // An empty tip is not the same as a missing one: the look-up succeeds and returns "".
  screenServices->packageTips["7001"] = "";
  packageGift(QVLiveSendDailyVotesGiftSuccessNotificationName, screenServices->userId, kPerformer, 3);
  // The two counts cover both ways of showing a gift: 3 would fly and 99 would be drawn, and
  // neither happens without the icon.
  packageGift(QVLiveSendDailyVotesGiftSuccessNotificationName, screenServices->userId, kPerformer, 99);
  EXPECT_TRUE(flownPaths().empty());
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(bubbleText(), "");  // an empty tip shows no bubble
  EXPECT_EQ(publicBoard()->count("loadJsData(1)"), 2u);
}

// ---- Prompt bars ----------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenGiftPanels, TheFirstPuzzlesBarShowsOnlyOnThePublicBoardTheNextOneWhenThePuzzleBeforeEnds) {
  // Path and icon differ here, so the expected call shows that the bar is given the icon's web
  // address and not the local path.
  const PlayItem first{1, "/a.png", 99, "http://gifts/a.png", "张三"};
  const PlayItem second{1, "/b.png", 188, "http://gifts/b.png", "李四"};
  // No tab has been chosen since the entry, so the public board is the one in view and the bar may
  // appear.
  screen->addNeedToPlayGiftWithPlayItem(first);
  auto bar = std::dynamic_pointer_cast<PlaceholderPromptBar>(screen->promptBarView());
  ASSERT_TRUE(bar);
  // The bar is told the sender, the count and the icon, in that order, and is started once.
  EXPECT_EQ(bar->calls, std::vector<std::string>{"playPrompt(张三,99,http://gifts/a.png)"});
  const auto p = player();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->count("createRootContainerView(160,98->160,38)"), 1u);
  // The placeholder holds the container weakly, so it has to be locked before it can be compared
  // with the board's view.
  EXPECT_EQ(p->barContainer.lock(), publicBoard()->view());
  EXPECT_EQ(p->bars.back(), bar);
  // The second item joins the running player: no bar yet.
  screen->addNeedToPlayGiftWithPlayItem(second);
  EXPECT_EQ(p->bars.size(), 1u);
  // The first puzzle ends while the audience tab is shown: the next one's bar comes all the same.
  screen->tabSelectedWithIndex(2);
  // The test plays the player's part: it puts the second item in the waiting list and marks the
  // running puzzle as ended. Both must be set before puzzlePlayFinished(), which decides by them
  // whether a bar is due.
  p->waitingPuzzles = {second};
  p->puzzleFinish = true;
  screen->puzzlePlayFinished();
  // One bar from the first item and one from the end of its puzzle; the second item added none
  // when it was handed over.
  ASSERT_EQ(p->bars.size(), 2u);
  bar = std::dynamic_pointer_cast<PlaceholderPromptBar>(p->bars.back());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->calls, std::vector<std::string>{"playPrompt(李四,188,http://gifts/b.png)"});
}

TEST_F(LiveRoomScreenGiftPanels, NoBarWhileThePuzzlePlayerIsBusyOrNothingWaits) {
  // Tab 1 is the private board, which rules out the bar that the first item would otherwise bring.
  screen->tabSelectedWithIndex(1);
  screen->addNeedToPlayGiftWithPlayItem(PlayItem{1, "/a.png", 99, "icon", "张三"});
  // The shape itself is queued all the same: a player exists, and the bar alone is missing.
  const auto p = player();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->bars.empty());  // the private board is shown
  EXPECT_FALSE(screen->promptBarView());
  screen->puzzlePlayFinished();  // nothing waits
  // Now an item waits but the player is not finished. The call before had a different reason for
  // making no bar, an empty waiting list, so the two conditions are tried one at a time.
  p->waitingPuzzles = {PlayItem{1, "/b.png", 66, "icon", "李四"}};
  p->puzzleFinish = false;
  screen->puzzlePlayFinished();  // still playing
  EXPECT_TRUE(p->bars.empty());
}

TEST_F(LiveRoomScreenGiftPanels, AfterThePlayersWentIdleTheNextGiftOnThePublicBoardGetsANewPlayerAndBar) {
  screen->addNeedToPlayGiftWithPlayItem(PlayItem{1, "/a.png", 99, "icon", "张三"});
  // Holding the old player keeps it alive after the screen lets go of it, so the new one cannot
  // take its address and the comparison below stays meaningful.
  const auto first = player();
  platform::NotificationCenter::defaultCenter().post(AllAnimationPlayCompletedNotification);
  // The screen gives up its player on this notification, so the next item starts afresh.
  EXPECT_FALSE(screen->animationPlayManager());
  screen->addNeedToPlayGiftWithPlayItem(PlayItem{1, "/b.png", 66, "icon", "李四"});
  const auto second = player();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // To the new player this is a first item, so it gets its bar at once, just as the very first one
  // did.
  EXPECT_EQ(second->bars.size(), 1u);
}

// ---- Flowers ------------------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenGiftPanels, TheFlowerSendViewLiesHiddenInTheVideoAreaAndShowsWhileTheOverlayIsHidden) {
  const auto flowers = flowerPanel();
  ASSERT_TRUE(flowers);
  EXPECT_EQ(flowers->view()->superview(), screen->mediaViewController()->view());
  EXPECT_EQ(flowers->view()->frame(), (ui::Rect{220, 190, 92, 45}));
  EXPECT_TRUE(flowers->view()->isHidden());
  // The last subview lies in front, so the video's other views cannot cover the flowers.
  EXPECT_EQ(screen->mediaViewController()->view()->subviews().back(), flowers->view());
  platform::NotificationCenter::defaultCenter().post(QVTapGestureNotificationName);  // overlay shows
  // The overlay is up by now, and the flowers must stay hidden while it is.
  loop.advance(platform::seconds(0.31));
  EXPECT_TRUE(flowers->view()->isHidden());
  // Together with the step before this makes 5.61 seconds since the tap, past the five seconds for
  // which the overlay stays.
  loop.advance(platform::seconds(5.3));  // and hides itself
  EXPECT_FALSE(screen->isShowingOnMicUserInfoPannel());
  EXPECT_FALSE(flowers->view()->isHidden());
  EXPECT_EQ(flowers->count("showFlowerView"), 1u);
}

TEST_F(LiveRoomScreenGiftPanels, ASentFlowerFliesOverTheRoomAndItsEndClearsTheAnimatingFlag) {
  std::shared_ptr<PlaceholderFlowerImageView> flower;
  // Hands the screen a placeholder of the size it asks for and keeps it for the checks. The
  // picture is ignored. It must be in place before the flower is sent.
  RoomPanelMaker::shared().flowerImageView = [&flower](const ui::ImageRef&, ui::Size size) {
    flower = std::make_shared<PlaceholderFlowerImageView>(ui::Rect{0, 0, size.width, size.height});
    return flower;
  };
  EXPECT_TRUE(screen->presentAnimationRecieveSendFlower());
  ASSERT_TRUE(flower);
  EXPECT_EQ(flower->count("startAnimating"), 1u);
  EXPECT_EQ(flower->startedIn.lock(), screen->view());
  // With a side of 64, half is 32, so the corner lies at 300 - 32 = 268 and 250 - 32 = 218.
  EXPECT_EQ(flower->startFrame, (ui::Rect{268, 218, 64, 64}));  // centred on (300, 250)
  EXPECT_EQ(flower->startAlpha, 0);
  EXPECT_EQ(flower->startPoint, (ui::Point{300, 250}));
  EXPECT_EQ(flower->endPoint, (ui::Point{160, 125}));
  // No time was advanced: with this placeholder the flight's end is reported within the call, so
  // the flag is already cleared.
  EXPECT_EQ(flowerPanel()->count("setIsFlowerAnimating(0)"), 1u);
  EXPECT_TRUE(screen->sendingflowerNumberInfomationWithTips("还剩 3 朵花"));
  EXPECT_EQ(bubbleText(), "还剩 3 朵花");
}

TEST_F(LiveRoomScreenGiftPanels, ARebuiltVideoAreaTakesOverTheOneFlowerSendView) {
  // Kept from before the change of room, to show afterwards that the view was moved over and not
  // made a second time.
  const auto flowers = flowerPanel();
  auto other = std::make_shared<QVRoomItem>();
  other->roomId = "54321";
  other->roomName = "另一间";
  screen->loadingPushNotificationRoomItem(other);
  EXPECT_EQ(flowerPanel(), flowers);
  // The media controller is asked for again here, since the one from before the change may no
  // longer be the screen's.
  EXPECT_EQ(flowers->view()->superview(), screen->mediaViewController()->view());
}

// ---- Gift panel ----------------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenGiftPanels, AGuestTappingAGiftClosesThePanelAndGetsTheLoginReminder) {
  screen->onClickedGiftButton();
  const auto panel = giftPanel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(screen->isShowingGiftView());
  // The bottom button opens the panel as type 1; the button on the user panel opens it as type 0.
  EXPECT_EQ(panel->count("setControllerType(1)"), 1u);
  screen->giftItemDidClicked(true);  // a logged-in user's tap changes nothing here
  EXPECT_TRUE(screen->isShowingGiftView());
  EXPECT_TRUE(alerts().empty());
  // The argument says whether the user is logged in; with false the panel closes before the
  // reminder is put up.
  screen->giftItemDidClicked(false);
  EXPECT_FALSE(screen->isShowingGiftView());
  EXPECT_EQ(panel->count("animationContentViewWithVisibility(0)"), 1u);
  // The panel object is still held by the test, so what is checked is that its view has left the
  // screen.
  EXPECT_FALSE(panel->view()->superview());
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->titleLabel()->text(), "客官抱歉,您还没有登录帐号哦...");
  // The one-minute reminder does not come on top of it.
  press(alerts()[0], CommandAlertView::kLeftButtonIndex);
  // Two minutes on the virtual clock, well past the one minute after which the other reminder
  // would be due.
  loop.advance(platform::seconds(120));
  EXPECT_TRUE(alerts().empty());
}

TEST_F(LiveRoomScreenGiftPanels, ThePanelsHideRechargeAndLoginCallbacks) {
  screen->onClickedGiftButtonOnUserPannel();
  const auto panel = giftPanel();
  ASSERT_TRUE(panel);
  // Type 0 marks the opening from the user panel, and the panel slides in right away.
  EXPECT_EQ(panel->count("setControllerType(0)"), 1u);
  EXPECT_EQ(panel->count("animationContentViewWithVisibility(1)"), 1u);
  screen->giftViewHideButtonDidSelected();
  EXPECT_FALSE(screen->isShowingGiftView());
  EXPECT_FALSE(panel->view()->superview());
  // The panel is already closed at this point; the login alert does not depend on it being open.
  screen->needLoginFirstWithGiftController();
  EXPECT_TRUE(alertWithTag(S::kLoginAlert));
  screen->rechargeButtonPressed();
  // Gives the recharge page time to be pushed before the top of the stack is read.
  loop.advance(platform::seconds(1));
  const auto shown = std::dynamic_pointer_cast<PlaceholderScreen>(navigation->topViewController());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->label, "recharge IAP");
}

// The gift button pressed while the panel's number field is being edited only ends the editing:
// the panel stays open; the next press closes it.
TEST_F(LiveRoomScreenGiftPanels, AGiftButtonPressWhileTheNumberIsEditedOnlyClosesTheKeyboard) {
  screen->onClickedGiftButton();
  const auto panel = giftPanel();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(screen->isShowingGiftView());
  // Set once and never reset by the test. That the last press closes the panel shows that the
  // press before it ended the editing.
  panel->editingGiftNumber = true;
  screen->onClickedGiftButton();
  EXPECT_TRUE(screen->isShowingGiftView());
  // No hiding was even started, so the panel did not close and open again behind the check above.
  EXPECT_EQ(panel->count("animationContentViewWithVisibility(0)"), 0u);
  screen->onClickedGiftButton();
  EXPECT_FALSE(screen->isShowingGiftView());
  EXPECT_EQ(panel->count("animationContentViewWithVisibility(0)"), 1u);
}

// ---- Quick gift ---------------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenGiftPanels, TheQuickGiftButtonSitsAboveTheInputAndShowsOnTheChatBoardTabsOnly) {
  const auto button = screen->nimbleGiftViewController();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->view()->superview(), screen->viewMainBackground());
  EXPECT_EQ(button->view()->frame(), (ui::Rect{270, 440, 40, 48}));  // the default screen is tall
  // Indexed by tab: 0 and 1 are the two chat boards, 2 and 3 the audience tab and the one after
  // it.
  const bool hiddenOnTab[] = {false, false, true, true};
  // The order switches between hiding and showing tabs, so the button has to change at each step
  // and a stale state cannot pass.
  for (int tab : {2, 0, 3, 1}) {
    screen->tabSelectedWithIndex(tab);
    EXPECT_EQ(button->view()->isHidden(), hiddenOnTab[tab]) << tab;
  }
}

TEST_F(LiveRoomScreenGiftPanels, OnAShortScreenTheQuickGiftButtonSitsHigher) {
  auto& mainScreen = ui::Screen::main();
  const auto saved = mainScreen.bounds().size;
  // The size is changed before entering because the button gets its place when the screen is
  // built; the room entered in SetUp was laid out for the tall screen.
  mainScreen.setSize(ui::Screen::kShortSize);
  enter("54321");
  // Put back before the check, so a failure there cannot leave the short size to later tests. The
  // button keeps its place at y = 350, which is 90 points above the 440 of the tall screen.
  mainScreen.setSize(saved);
  EXPECT_EQ(screen->nimbleGiftViewController()->view()->frame(), (ui::Rect{270, 350, 40, 48}));
}

TEST_F(LiveRoomScreenGiftPanels, AQuickGiftSendsThroughTheHiddenPanelAndTheNextGiftButtonOpensItNormally) {
  // The room was entered as a guest; the login is looked up when the buttons are pressed, so
  // setting it now is enough.
  screenServices->loggedIn = true;
  screen->onClickedInputButton();  // the chat panel is up
  ASSERT_TRUE(screen->chatViewController());
  EXPECT_TRUE(screen->onReceivedNimbleGiftClick());
  const auto panel = giftPanel();
  ASSERT_TRUE(panel);
  const auto main = screen->viewMainBackground();
  EXPECT_EQ(panel->view()->superview(), main);
  // The panel must be in the view tree to send the gift but must not be seen: it has no size and
  // starts just below the bottom edge.
  EXPECT_EQ(panel->view()->frame(), (ui::Rect{0, ui::Screen::main().bounds().height(), 0, 0}));
  const auto& order = main->subviews();
  // Subviews are ordered from back to front, so a smaller position means lying underneath.
  const auto at = [&](const std::shared_ptr<ui::View>& v) { return std::find(order.begin(), order.end(), v); };
  EXPECT_LT(at(panel->view()), at(screen->chatViewController()->view()));  // below the chat panel
  EXPECT_EQ(panel->count("setControllerType(1)"), 1u);
  const auto button = std::dynamic_pointer_cast<PlaceholderNimbleGiftPanel>(screen->nimbleGiftViewController());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->giftPanel.lock(), screen->giftViewController());
  // The panel counts as showing although nothing of it is visible. The separate quick-gift flag is
  // what lets the gift button tell this state from a panel that is really open.
  EXPECT_TRUE(screen->isShowingGiftView());
  screen->sendGiftFromNimbleGiftComplete();
  EXPECT_TRUE(screen->isNimbleGiftDidClick());
  // The bottom gift button now opens the panel rather than closing the hidden one.
  screen->onClickedGiftButton();
  // The press uses up the flag, so the one after it can close the panel in the usual way.
  EXPECT_FALSE(screen->isNimbleGiftDidClick());
  EXPECT_TRUE(screen->isShowingGiftView());
  EXPECT_EQ(panel->view()->frame(), main->bounds());
  // Exactly one: the quick gift did not slide the panel in, and this press did.
  EXPECT_EQ(panel->count("animationContentViewWithVisibility(1)"), 1u);
  EXPECT_EQ(panel->view()->superview(), main);
}

TEST_F(LiveRoomScreenGiftPanels, AQuickGiftWithoutARememberedGiftOpensTheGiftPanel) {
  // With no remembered gift there is nothing to send, so the user gets the panel to choose from.
  // It needs no login at this point.
  screen->onReceivedDefaultNimbleGiftClick();
  EXPECT_TRUE(screen->isShowingGiftView());
  ASSERT_TRUE(giftPanel());
  EXPECT_EQ(giftPanel()->view()->superview(), screen->viewMainBackground());
}

TEST_F(LiveRoomScreenGiftPanels, AQuickGiftIsRefusedWhenNoGiftPanelCanBeMade) {
  // The panel is made when it is first wanted, so replacing the maker after the entry still takes
  // effect.
  RoomPanelMaker::shared().giftPanel = [](const RoomContextPtr&) { return std::shared_ptr<QVGiftViewController>(); };
  EXPECT_FALSE(screen->onReceivedNimbleGiftClick());
  // A refused quick gift must not leave the showing flag set, or the next gift button press would
  // try to close a panel that does not exist.
  EXPECT_FALSE(screen->isShowingGiftView());
}

}  // namespace
}  // namespace livetest
