// The gifts shown over the room as a component of their own: the animation each gift gets, the
// prompt bars that announce puzzles, the user's own gifts and package gifts, and the flowers, with
// recording hooks in place of the room screen.
#include "liveroom/RoomGiftDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LiveRoomScreenFixture.h"
#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomNotifications.h"
#include "platform/NotificationCenter.h"
#include "roomkit/RoomContext.h"

namespace livetest {
namespace giftdisplay {

namespace ui = platform::ui;
using G = RoomGiftDisplay;

constexpr char kRose[] = "101";
constexpr char kRocket[] = "900";
constexpr char kRoseIcon[] = "http://gifts/rose.png";
constexpr char kOther[] = "20002";

class RoomGiftDisplayTest : public LiveRoomScreenTest {
 protected:
  void SetUp() override {
    LiveRoomScreenTest::SetUp();
    // The price is text, as are the values in the gift log; the log test multiplies it by the
    // count, so 3 roses at 10 are logged as "30".
    GiftItem rose;
    rose.gift_baseGoodId = kRose;
    rose.gift_Name = "玫瑰";
    rose.gift_Icon = kRoseIcon;
    rose.gift_Price = "10";
    screenServices->catalogue[kRose] = rose;
    // The rocket keeps the rose's name and price. What sets it apart is its id, its icon and its
    // place in the list of super gifts.
    GiftItem rocket = rose;
    rocket.gift_baseGoodId = kRocket;
    rocket.gift_Icon = "http://gifts/rocket.png";
    screenServices->catalogue[kRocket] = rocket;
    screenServices->superGifts = {rocket};
    screenServices->packageIcons["7001"] = "/package/7001.png";
    screenServices->packageTips["7001"] = "爱心已送出";
    context->viewModel->room.set(std::make_shared<const QVRoomItem>(*room("12345")));
    // The view is kept in `flights` as well as returned, so a test can count the flights and read
    // their calls. The same holds for the flowers below.
    RoomPanelMaker::shared().userGiftAnimationView = [this](const ui::Rect& frame) {
      auto view = std::make_shared<PlaceholderUserGiftAnimationView>(frame);
      flights.push_back(view);
      return view;
    };
    RoomPanelMaker::shared().flowerImageView = [this](const ui::ImageRef& /*image*/, ui::Size size) {
      auto flower = std::make_shared<PlaceholderFlowerImageView>(ui::Rect{0, 0, size.width, size.height});
      flowers.push_back(flower);
      return flower;
    };
    // Comes last, so the display finds the catalogue, the room and the replaced makers in place
    // when it is attached and started.
    makeDisplay();
  }

  // A new display over the test's views and hooks, attached to the video area and started.
  void makeDisplay() {
    G::Hooks hooks;
    // The views and the panel state are handed over as functions that read the fixture on each
    // call, so a test can change `giftPanelShown` or set `roomView` to null after the display is
    // made.
    hooks.roomView = [this] { return roomView; };
    hooks.publicBoardView = [this] { return boardView; };
    hooks.giftPanelShown = [this] { return giftPanelShown; };
    hooks.ownGiftSent = [this] { calls.emplace_back("own gift"); };
    hooks.toast = [this](const std::string& text) { calls.push_back("toast " + text); };
    display = G::make(screenServices, context, std::move(hooks));
    display->attachVideoArea(videoArea);
    display->start();
  }

  // A gift event as the live manager posts it, its look-ups answered.
  void gift(const std::string& giftId, int count, const std::string& sender = kOther) {
    postGift(giftId, count, sender);
  }

  // The receiver is always the same, so tests vary only who sends and how many.
  static void packageGift(const std::string& sender, int count) {
    postPackageGift(QVLiveReceiveDailyVotesGiftNotificationName, sender, "880001", count);
  }

  [[nodiscard]] std::shared_ptr<PlaceholderAnimationPlayManager> player() const {
    // Gives null while the display has no player, which tests use to see that an idle one was let
    // go.
    return std::dynamic_pointer_cast<PlaceholderAnimationPlayManager>(display->animationPlayManager());
  }
  // A display without a player and a player with an empty queue both give an empty list, so a case
  // expecting nothing queued need not tell them apart.
  [[nodiscard]] std::vector<PlayItem> queued() const {
    const auto p = player();
    return p ? p->items : std::vector<PlayItem>{};
  }
  [[nodiscard]] std::vector<std::string> flownPaths() const {
    std::vector<std::string> paths;
    // The recorded calls of all flights are joined in the order the views were made, so one
    // comparison covers both how many flew and which icon each carried.
    for (const auto& f : flights) paths.insert(paths.end(), f->calls.begin(), f->calls.end());
    return paths;
  }
  // Matches the recorded text including both points, so a bar that moved along another path would
  // not be counted. The count adds up over the life of one player and starts again with a new one.
  [[nodiscard]] size_t barsAnnounced() const {
    return player() ? player()->count("createRootContainerView(160,98->160,38)") : 0;
  }

  std::shared_ptr<RoomContext> context = std::make_shared<RoomContext>(RoomContext{
      nullptr, std::make_shared<RoomViewModel>(), &RoomPanelMaker::shared(), &RoomRouter::shared(), nullptr});
  std::shared_ptr<ui::View> roomView = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<ui::View> videoArea = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 240});
  std::shared_ptr<ui::View> boardView = std::make_shared<ui::View>(ui::Rect{0, 270, 320, 220});
  bool giftPanelShown = false;
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<PlaceholderUserGiftAnimationView>> flights;
  std::vector<std::shared_ptr<PlaceholderFlowerImageView>> flowers;
  std::shared_ptr<G> display;
};

TEST_F(RoomGiftDisplayTest, EachGiftGetsTheAnimationItsKindAndCountCallFor) {
  const std::string me = screenServices->userId;
  const struct {
    const char* name;
    std::string giftId;
    int count;
    std::string sender;
    bool iconCached;
    bool superFile;
    bool panelShown;
    std::vector<std::string> queued;  // "<type>,<count>,<path>"
    size_t flights;
    std::vector<std::string> imageDownloads;
    std::vector<std::string> resourceDownloads;
  } cases[] = {
      {"a rated count, icon cached",
       kRose,
       33,
       kOther,
       true,
       false,
       false,
       {"1,33,/cache/http://gifts/rose.png"},
       0,
       {},
       {}},
      {"a rated count, icon missing", kRose, 66, kOther, false, false, false, {}, 0, {kRoseIcon}, {}},
      {"an ordinary count of another user", kRose, 32, kOther, true, false, true, {}, 0, {}, {}},
      {"the user's own ordinary count, panel open", kRose, 32, me, true, false, true, {}, 1, {}, {}},
      {"the user's own ordinary count, panel closed", kRose, 32, me, true, false, false, {}, 0, {}, {}},
      {"a super gift with its file", kRocket, 1, kOther, false, true, false, {"0,1,/gifts/900.gif"}, 0, {}, {}},
      {"a super gift without its file", kRocket, 1, kOther, false, false, false, {}, 0, {}, {kRocket}},
      {"a gift the catalogue lacks", "404", 33, kOther, true, false, false, {}, 0, {}, {}},
  };
  // Counts 33 and 66 are rated and 32 is not. A rated rose is queued only when its icon is cached,
  // otherwise the icon is fetched and nothing is shown. An unrated one flies only if it is the
  // user's own and the gift panel is open. The super gift is queued as type 0 even at a count of
  // 1, provided its file is there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh display has no queue from the case before. The download lists are cleared after it
    // is made, so they hold only what the gift itself asked for.
    makeDisplay();
    screenServices->cachedImages.clear();
    if (c.iconCached) screenServices->cachedImages.insert(kRoseIcon);
    screenServices->superGiftFiles.clear();
    if (c.superFile) screenServices->superGiftFiles.insert(kRocket);
    screenServices->imageDownloads.clear();
    screenServices->resourceDownloads.clear();
    flights.clear();
    giftPanelShown = c.panelShown;
    gift(c.giftId, c.count, c.sender);
    std::vector<std::string> items;
    for (const auto& item : queued()) {
      items.push_back(std::to_string(item.aType) + "," + std::to_string(item.aCount) + "," + item.aPath);
    }
    EXPECT_EQ(items, c.queued);
    EXPECT_EQ(flights.size(), c.flights);
    EXPECT_EQ(screenServices->imageDownloads, c.imageDownloads);
    // A missing super gift file is requested by gift id, unlike an icon, which is requested by its
    // address.
    EXPECT_EQ(screenServices->resourceDownloads, c.resourceDownloads);
  }
}

TEST_F(RoomGiftDisplayTest, TheUsersOwnGiftRefreshesTheBalanceConfirmsASongRequestAndIsLoggedWithItsValue) {
  const std::string me = screenServices->userId;
  // "0101" and the rose's "101" differ as text but are equal as numbers, so the gift counts as the
  // song request.
  screenServices->songGiftId = "0101";  // ids compare as numbers
  gift(kRose, 3, me);
  EXPECT_EQ(calls, (std::vector<std::string>{"own gift", "toast 点歌成功"}));
  ASSERT_EQ(screenServices->logs.size(), 1u);
  EXPECT_EQ(screenServices->logs[0].code, G::kGiftLogAction);
  EXPECT_EQ(screenServices->logs[0].values,
            (FakeScreenServices::LogValues{"12345", kRose, "3", "30", "880001", "玫瑰"}));
  calls.clear();
  // No longer the rose's id: the balance is still refreshed and the gift still logged, and only
  // the song toast is left out.
  screenServices->songGiftId = "102";
  gift(kRose, 3, me);
  EXPECT_EQ(calls, std::vector<std::string>{"own gift"});
  EXPECT_EQ(screenServices->logs.size(), 2u);
  calls.clear();
  // The ids match again, so it is the sender alone that keeps the calls and the log unchanged.
  screenServices->songGiftId = kRose;
  gift(kRose, 3, kOther);  // another user's: nothing of the user's own
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(screenServices->logs.size(), 2u);
}

TEST_F(RoomGiftDisplayTest, ANewPlayersFirstPuzzleIsAnnouncedOnlyOverThePublicBoardTheNextWhenThePuzzleBeforeEnds) {
  screenServices->cachedImages.insert(kRoseIcon);
  // With the audience tab showing, the gift still creates a player, but no prompt bar is
  // announced.
  context->viewModel->selectedTab.set(RoomTab::kAudience);
  gift(kRose, 33);
  ASSERT_TRUE(player());
  EXPECT_EQ(barsAnnounced(), 0u);
  // The player went idle: the next gift gets a new one, announced while the public board shows.
  platform::NotificationCenter::defaultCenter().post(AllAnimationPlayCompletedNotification);
  EXPECT_FALSE(player());
  context->viewModel->selectedTab.set(RoomTab::kPublicBoard);
  gift(kRose, 66);
  gift(kRose, 99);
  EXPECT_EQ(queued().size(), 2u);
  // Both puzzles are queued but only the first, of 66, has its bar; the second waits for a later
  // puzzle end.
  EXPECT_EQ(barsAnnounced(), 1u);
  EXPECT_EQ(player()->barContainer.lock(), boardView);
  const auto bar = std::dynamic_pointer_cast<PlaceholderPromptBar>(display->promptBarView());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->calls, std::vector<std::string>{"playPrompt(张三,66,http://gifts/rose.png)"});
  // A puzzle ended: the next waiting one (the last of the list) is announced once the player is idle.
  player()->waitingPuzzles = {PlayItem{1, "/a", 99, kRoseIcon, "李四"}, PlayItem{1, "/b", 188, kRoseIcon, "王五"}};
  // The first call comes while the player reports a puzzle still running, so the number of bars
  // stays at 1; only the second call may add one.
  player()->puzzleFinish = false;
  display->puzzlePlayFinished();
  EXPECT_EQ(barsAnnounced(), 1u);
  player()->puzzleFinish = true;
  display->puzzlePlayFinished();
  EXPECT_EQ(barsAnnounced(), 2u);
  const auto next = std::dynamic_pointer_cast<PlaceholderPromptBar>(display->promptBarView());
  ASSERT_TRUE(next);
  // The last entry of the waiting list is the one taken, so the bar shows 188 and not 99.
  EXPECT_EQ(next->calls, std::vector<std::string>{"playPrompt(王五,188,http://gifts/rose.png)"});
}

TEST_F(RoomGiftDisplayTest, APackageGiftOfARatedCountIsDrawnAndTheUsersOwnOrdinaryOneFliesWithItsTip) {
  const std::string me = screenServices->userId;
  const struct {
    const char* name;
    std::string sender;
    int count;
    bool hasIcon;
    std::vector<std::string> queued;
    std::vector<std::string> flown;
    std::vector<std::string> calls;
  } cases[] = {
      {"another user's rated count", kOther, 99, true, {"99,/package/7001.png,张三"}, {}, {}},
      {"the user's own rated count", me, 188, true, {"188,/package/7001.png,张三"}, {}, {}},
      {"the user's own ordinary count",
       me,
       5,
       true,
       {},
       {"playAnimationWithGiftIconPath(/package/7001.png)"},
       {"toast 爱心已送出"}},
      {"another user's ordinary count", kOther, 5, true, {}, {}, {}},
      {"a rated count without a local icon", kOther, 99, false, {}, {}, {}},
      {"the user's own ordinary count without a local icon", me, 5, false, {}, {}, {"toast 爱心已送出"}},
  };
  // A rated count is only drawn, even for the sender's own gift, with no flight and no tip. For
  // the user's own ordinary count the tip does not depend on the icon: without one the flight is
  // dropped and the toast still comes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeDisplay();
    calls.clear();
    flights.clear();
    // Both branches set the icon outright, so no case depends on what an earlier one removed.
    if (c.hasIcon) {
      screenServices->packageIcons["7001"] = "/package/7001.png";
    } else {
      screenServices->packageIcons.clear();
    }
    packageGift(c.sender, c.count);
    std::vector<std::string> items;
    for (const auto& item : queued())
      items.push_back(std::to_string(item.aCount) + "," + item.aPath + "," + item.userName);
    EXPECT_EQ(items, c.queued);
    EXPECT_EQ(flownPaths(), c.flown);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(RoomGiftDisplayTest, OneFlowerSendViewLiesHiddenInEachNewVideoAreaAndASentFlowerFliesOverTheRoom) {
  // The send view already exists because makeDisplay() attached the video area.
  const auto panel = std::dynamic_pointer_cast<PlaceholderFlowerSendPanel>(display->flowerSendViewController());
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->view()->superview(), videoArea);
  EXPECT_TRUE(panel->view()->isHidden());
  const auto nextArea = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 240});
  display->attachVideoArea(nextArea);
  // The same panel moves to the new area; it is not built again.
  EXPECT_EQ(display->flowerSendViewController(), panel);
  EXPECT_EQ(panel->view()->superview(), nextArea);
  // A sent flower starts unseen at the send view and flies over the room's view; its landing
  // lets the send view send again.
  EXPECT_TRUE(display->presentAnimationRecieveSendFlower());
  ASSERT_EQ(flowers.size(), 1u);
  EXPECT_EQ(flowers[0]->startedIn.lock(), roomView);
  EXPECT_EQ(flowers[0]->startAlpha, 0);
  EXPECT_EQ(flowers[0]->startPoint.x, 300);
  EXPECT_EQ(flowers[0]->startPoint.y, 250);
  EXPECT_EQ(flowers[0]->endPoint.x, 160);
  EXPECT_EQ(flowers[0]->endPoint.y, 125);
  EXPECT_EQ(panel->count("setIsFlowerAnimating(0)"), 1u);
  // Without the room's view (views dropped) nothing flies; the views' next build gets a new send view.
  roomView = nullptr;
  // The hook now returns null, so the number of flowers has to stay at 1.
  display->presentAnimationRecieveSendFlower();
  EXPECT_EQ(flowers.size(), 1u);
  display->dropViews();
  EXPECT_FALSE(display->flowerSendViewController());
  display->attachVideoArea(videoArea);
  ASSERT_TRUE(display->flowerSendViewController());
  // `panel` still holds the old send view, so its address cannot be reused and the inequality does
  // prove that a new one was made.
  EXPECT_NE(display->flowerSendViewController(), panel);
  EXPECT_TRUE(display->sendingflowerNumberInfomationWithTips("还剩 3 朵花"));
  EXPECT_EQ(calls, std::vector<std::string>{"toast 还剩 3 朵花"});
}

TEST_F(RoomGiftDisplayTest, StoppedItCancelsItsAnimationsAndHearsNoMoreGifts) {
  screenServices->cachedImages.insert(kRoseIcon);
  gift(kRose, 33);
  // Held here so that the player can still be examined after the stop, whatever the display does
  // with its own reference.
  const auto p = player();
  ASSERT_TRUE(p);
  display->stop();
  EXPECT_EQ(p->count("cancelAllAnimation"), 1u);
  // Sent by the user on purpose: had it been heard, it would have left "own gift" in `calls`.
  gift(kRose, 66, screenServices->userId);
  packageGift(kOther, 99);
  // The one item is the puzzle queued before the stop.
  EXPECT_EQ(p->items.size(), 1u);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(screenServices->giftLookups.empty());
}

}  // namespace giftdisplay
}  // namespace livetest
