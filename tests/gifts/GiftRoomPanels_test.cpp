// The one-tap gift button, the flower panel with its flight, and the song-request sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dataservice/NimbleGiftData.h"
#include "gifts/GiftPanelTestSupport.h"
#include "gifts/flowers/FlowerFlightView.h"
#include "gifts/flowers/FlowerSendPanel.h"
#include "gifts/panel/GiftPanelViewController.h"
#include "gifts/panel/GiftSendEvents.h"
#include "gifts/panel/NimbleGiftButton.h"
#include "gifts/song/RequestSongSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchSimulator.h"
#include "roomkit/RoomNotifications.h"

namespace {

namespace ui = platform::ui;

// Drives the gift button, the flower panel and the song sheet inside a test room, then checks what
// they show and which orders reach the recorded actions. A GiftPanelEnvironment per test supplies
// window, loop, members, services and actions, and a recording room set as delegate logs callbacks
// as short strings, so one vector comparison checks both their content and their order. The tests
// put member and service state in place, fire the matching event or notification, tap, and read
// the views and logs. Login and catalogue are set before the view that reads them is made.
std::string titleOf(const std::shared_ptr<CommandAlertView>& alert) {
  return alert && alert->titleLabel() ? alert->titleLabel()->text() : std::string();
}
// The alert's message as given (the alert pads its label's text with a line break and a space).
std::string messageOf(const std::shared_ptr<CommandAlertView>& alert) {
  // A missing alert or label gives an empty string, so an expected message of "" also stands for
  // "no alert was shown".
  std::string text = alert && alert->messageLabel() ? alert->messageLabel()->text() : std::string();
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

// ---- One-tap gift button ----------------------------------------------------------------------------------

class RecordingNimbleRoom : public QVNimbleGiftViewControllerDelegate {
 public:
  std::vector<std::string> calls;
  std::shared_ptr<GiftPanelViewController> panel;
  // Weak, so that the room does not keep a button alive after a test lets it go.
  std::weak_ptr<NimbleGiftButton> button;
  // Connects the button to the panel during the click itself, before the button learns the answer.
  // The result is true just when a panel is set, which is how a test chooses whether the
  // remembered gift can be sent.
  bool onReceivedNimbleGiftClick() override {
    calls.emplace_back("oneTap");
    if (auto b = button.lock()) b->setDelegate_QVGift(panel);
    return panel != nullptr;
  }
  void onReceivedDefaultNimbleGiftClick() override { calls.emplace_back("openPanel"); }
};

class NimbleGiftButtonTest : public ::testing::Test {
 protected:
  GiftPanelEnvironment env;
  std::shared_ptr<RecordingNimbleRoom> room = std::make_shared<RecordingNimbleRoom>();
  std::shared_ptr<NimbleGiftButton> button;

  // The room's button reference moves to the newest button, so a later one-tap click is wired to
  // that one even if an earlier button still exists. The loop then runs until idle, so queued work
  // is done before the caller looks at the state.
  std::shared_ptr<NimbleGiftButton> showButton(const std::shared_ptr<NimbleGiftData>& store) {
    auto b = NimbleGiftButton::make(env.context, store);
    b->setDelegate(room);
    room->button = b;
    b->view()->setFrame(ui::Rect{270, 440, 40, 48});
    env.window->addSubview(b->view());
    env.loop.runUntilIdle();
    return b;
  }
  // Waits until the store holds a gift with that count (its writes run on its own queue).
  bool storeHolds(const std::shared_ptr<NimbleGiftData>& store, const std::string& count) {
    return env.loop.runUntil(
        [&] {
          // Read afresh at every poll, because the item may be replaced between two of them.
          const auto item = store->getLocalData();
          return item && item->send_Num == count;
        },
        std::chrono::seconds(10));
  }
};

// The tap goes through the simulator rather than a direct handler call, so this also proves that
// the default button can be hit where it lies.
TEST_F(NimbleGiftButtonTest, AnEmptyStoreShowsTheDefaultButtonWhichOpensTheGiftPanel) {
  button = showButton(NimbleGiftData::make());
  EXPECT_EQ(button->giftState(), NimbleGiftButton::kNothingRemembered);
  EXPECT_FALSE(button->defaultGift()->isHidden());
  EXPECT_TRUE(button->giftIcon()->isHidden());
  ASSERT_TRUE(ui::TouchSimulator::tapView(button->defaultGift()));
  EXPECT_EQ(room->calls, (std::vector<std::string>{"openPanel"}));
}

// Follows one gift through its whole life: chosen in the panel, sent, reported back by the room,
// remembered by the button, written to the store, read by a second store and sent again with one
// tap.
TEST_F(NimbleGiftButtonTest, AfterSending66TheButtonShowsTheGiftAndKeepsItAcrossAReopenedStore) {
  env.logIn();
  env.members->giftList = {giftUser("101")};
  env.members->users = RoomMembers::UserList{giftUser("20000001"), giftUser("101")};
  env.members->currentMic = "101";
  env.services->catalogue = {panelGift("105", "101", "热门", "玫瑰")};
  env.services->catalogue[0].gift_Icon = "http://127.0.0.1:9/rose.png";
  auto panel = GiftPanelViewController::make(env.context, env.services);
  panel->view()->setFrame(ui::Rect{0, 20, 320, 548});
  env.window->addSubview(panel->view());
  env.loop.advance(platform::seconds(1));
  auto store = NimbleGiftData::make();
  button = showButton(store);

  ASSERT_TRUE(ui::TouchSimulator::tapView(panel->gridOfTab(0)->cellAt(0)));
  // The number choice is found by its view tag and handed straight to the panel's handler, so the
  // number list need not be opened first.
  auto sheet = std::dynamic_pointer_cast<ui::Control>(panel->numberSelectView()->viewWithTag(405));
  panel->onNumberSelectButtonClick(*sheet);
  panel->sendSelectedGift();
  // The order is recorded here, yet the button still remembers nothing: it waits for the room's
  // report, not for the send.
  ASSERT_EQ(env.actions->gifts.size(), 1U);
  // Another user's gift changes nothing; the room's report of the own send is remembered.
  env.members->present("101", "105", 66);
  EXPECT_EQ(button->giftState(), NimbleGiftButton::kNothingRemembered);
  env.members->present("20000001", "105", 66);
  EXPECT_EQ(button->giftState(), NimbleGiftButton::kRemembered);
  EXPECT_EQ(button->giftNum()->text(), "66");
  EXPECT_EQ(button->shownIcon(), "http://127.0.0.1:9/rose.png");
  EXPECT_TRUE(button->defaultGift()->isHidden());
  // The write must have finished before the store is let go, or the second store could open a file
  // without the gift.
  ASSERT_TRUE(storeHolds(store, "66"));

  // A new store over the same file (a restart) and a new button.
  button->view()->removeFromSuperview();
  store.reset();
  auto reopened = NimbleGiftData::make();
  auto again = showButton(reopened);
  EXPECT_EQ(again->giftState(), NimbleGiftButton::kRemembered);
  EXPECT_EQ(again->giftNum()->text(), "66");

  // A tap sends 66 roses again to the performer on the microphone, through the panel.
  room->panel = panel;
  // This calls the icon's tap callback directly. The room answers by making the panel the button's
  // gift delegate, and the order then appears as the second entry, after the one sent from the
  // grid.
  again->asyncImageViewDidTap(*again->giftIcon());
  ASSERT_EQ(env.actions->gifts.size(), 2U);
  EXPECT_EQ(env.actions->gifts[1].baseGoodId, 105);
  EXPECT_EQ(env.actions->gifts[1].count, 66);
  EXPECT_EQ(env.actions->gifts[1].receiverId, 101);
}

// A remembered gift whose picture cannot be had still shows a gift in the button, not an empty
// grey box: the icon's square holds light pixels (the gift box), the box alone has none.
TEST_F(NimbleGiftButtonTest, ARememberedGiftWhosePictureNeverComesStillShowsAGift) {
  env.window->setBackgroundColor(ui::Color::white());
  auto store = NimbleGiftData::make();
  auto rose = panelGift("105", "101", "热门", "玫瑰");
  rose.gift_Icon = "http://127.0.0.1:9/rose.png";  // nothing answers there
  // Filled and confirmed before the button is made, so the button finds the gift at its start and
  // needs no announcement.
  store->replaceWithItem(NimbleGiftItem::getNimbleGiftItemWithDict(rose, "66"), {});
  ASSERT_TRUE(storeHolds(store, "66"));
  button = showButton(store);
  ASSERT_EQ(button->giftState(), NimbleGiftButton::kRemembered);
  // The first pass advances by nothing and sees the button before any answer; the second sees it
  // five seconds later. Both must show a gift, so neither the wait nor the failure may leave the
  // icon blank.
  for (const double waited : {0.0, 5.0}) {  // at once, and once the fetch has failed
    SCOPED_TRACE(waited);
    env.loop.advance(platform::seconds(waited));
    const auto picture = ui::renderView(*button->view(), 2);
    ASSERT_TRUE(picture);
    // The frame is in points and the picture is drawn at twice the size, so the bounds are
    // doubled. An icon edge at point 10, for example, is read from pixel 20.
    const ui::Rect icon = button->giftIcon()->frame();
    int light = 0;
    for (int y = int(icon.minY() * 2); y < int(icon.maxY() * 2); ++y) {
      for (int x = int(icon.minX() * 2); x < int(icon.maxX() * 2); ++x) {
        const ui::Color c = picture->pixelAt(x, y);
        // All three channels must be nearly full, which leaves out greys and colours, and the
        // alpha test leaves out transparent pixels.
        if (c.a > 0.9 && c.r > 0.9 && c.g > 0.9 && c.b > 0.9) ++light;
      }
    }
    // One point covers four pixels at this scale, so more than 40 light pixels means more than ten
    // square points of light picture.
    EXPECT_GT(light, 40);
  }
}

// Each post breaks one condition: the first has a count of 5 but no gift, the second a complete
// gift but a count of 0.
TEST_F(NimbleGiftButtonTest, AnAnnouncementWithoutAGiftOrWithCount0ChangesNothing) {
  auto store = NimbleGiftData::make();
  button = showButton(store);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(GiftSendEventCompletedNotification, nullptr, {{kGiftSendEventGiftNumberKey, std::string("5")}});
  center.post(
      GiftSendEventCompletedNotification, nullptr,
      {{kGiftSendEventGiftInfoKey, panelGift("1", "1", "a", "b")}, {kGiftSendEventGiftNumberKey, std::string("0")}});
  EXPECT_EQ(button->giftState(), NimbleGiftButton::kNothingRemembered);
  // An empty store still returns an item; that nothing was saved shows in its unset count.
  EXPECT_FALSE(store->getLocalData()->send_Num.has_value());
}

// ---- Flowers ------------------------------------------------------------------------------------------------

class RecordingFlowerRoom : public QVFlowerSendViewControllerDelegate, public QVFlowerViewDelegate {
 public:
  // Panel and flight callbacks share this one log, so their order relative to each other would
  // show as well.
  std::vector<std::string> calls;
  bool presentAnimationRecieveSendFlower() override {
    calls.emplace_back("flight");
    return true;
  }
  bool sendingflowerNumberInfomationWithTips(const std::string& text) override {
    calls.push_back("tip:" + text);
    return true;
  }
  void presentAnimationRecievesendPkVote() override { calls.emplace_back("vote"); }
  void flowerAnimationDidFinished() override { calls.emplace_back("landed"); }
};

class FlowerPanelTest : public ::testing::Test {
 protected:
  GiftPanelEnvironment env;
  std::shared_ptr<RecordingFlowerRoom> room = std::make_shared<RecordingFlowerRoom>();
  std::shared_ptr<FlowerSendPanel> panel;

  void open() {
    panel = FlowerSendPanel::make(env.context, env.services);
    panel->setDelegate(room);
    panel->view()->setFrame(ui::Rect{220, 190, 92, 45});
    env.window->addSubview(panel->view());
    env.loop.runUntilIdle();
  }
  // Changing the number alone tells the panel nothing; the event has to fire after it, so that
  // listeners read the new value.
  void flowers(int64_t count) {
    env.members->flowers = count;
    env.members->flowerChanged.fire();
  }
  void packageChanged() { platform::NotificationCenter::defaultCenter().post(kPackageGiftNumberChangedNotification); }
  // Calls the handler with a throwaway control, so the checks behind the button run even when it
  // is hidden or covered.
  void tapFlower() {
    ui::Control c;
    panel->onClickedSendFlowerButton(c);
  }
  void tapVotes() {
    ui::Control c;
    panel->onClickedSendVotesButton(c);
  }
};

// There is no login here, although a performer, five flowers and two packaged gifts are present.
// Being a guest is therefore the one reason for the zero and for both prompts.
TEST_F(FlowerPanelTest, AGuestSeesNoFlowersIgnoresCountsAndGetsTheLoginPromptFromEitherButton) {
  env.members->currentMic = "101";
  env.services->packages->list = {packageGift("50", 2, true)};
  open();
  flowers(5);
  EXPECT_EQ(panel->flowerNumber(), 0);
  EXPECT_EQ(panel->liveFlowerNumberView()->numberLabel()->text(), "0");
  EXPECT_EQ(panel->flowerImageName(), FlowerSendPanel::kNoFlowersImage);
  packageChanged();
  EXPECT_FALSE(panel->tipsImageView() == nullptr);
  tapFlower();
  EXPECT_EQ(titleOf(panel->lastAlert()), "温馨提示");
  EXPECT_EQ(panel->lastAlert()->tag(), FlowerSendPanel::kLoginAlertTag);
  // Closes the first prompt before the votes tap raises its own.
  panel->lastAlert()->dismissWithClickedButtonIndex(0, false);
  tapVotes();
  // The votes tap retires the tip first, then asks for the login.
  EXPECT_EQ(panel->tipsImageView(), nullptr);
  EXPECT_EQ(panel->lastAlert()->tag(), FlowerSendPanel::kLoginAlertTag);
  std::vector<std::string> posted;
  auto token = platform::NotificationCenter::defaultCenter().observe(
      GoToLoginControllerNotificationName, nullptr, [&](const platform::Notification& n) { posted.push_back(n.name); });
  // Feeds the right button's choice to the panel by hand. It must post the login notification once
  // and log a single login event.
  panel->commandAlert(*panel->lastAlert(), CommandAlertView::kRightButtonIndex);
  EXPECT_EQ(posted.size(), 1U);
  EXPECT_EQ(env.eventLabels("login"), (std::vector<std::string>{"底部发鲜花"}));
  EXPECT_TRUE(env.actions->flowers.empty());
  EXPECT_TRUE(env.services->packages->sends.empty());
}

TEST_F(FlowerPanelTest, TheFlowerButtonsChecksInOrderAndTheLastFlowerSwitchesItsPicture) {
  env.logIn();
  open();
  flowers(1);
  EXPECT_EQ(panel->flowerImageName(), FlowerSendPanel::kFlowersLeftImage);
  struct Case {
    const char* name;
    bool reachable;
    std::optional<std::string> mic;
    std::vector<std::string> calls;
    size_t sent;
  };
  // The sent column is a running total, while the room's calls are cleared before each case. With
  // one flower to start with, the third case raises the total to 1 and leaves 0 flowers, so the
  // fourth gets the tip and the total stays at 1.
  const std::vector<Case> cases = {
      {"offline", false, "101", {}, 0},
      {"nobody on the microphone", true, std::nullopt, {std::string("tip:") + FlowerSendPanel::kNoMicFlowerTip}, 0},
      {"the last flower", true, "101", {"flight"}, 1},
      {"none left", true, "101", {std::string("tip:") + FlowerSendPanel::kNoFlowersTip}, 1},
  };
  for (const auto& c : cases) {
    room->calls.clear();
    env.services->reachable = c.reachable;
    env.members->currentMic = c.mic;
    tapFlower();
    EXPECT_EQ(room->calls, c.calls) << c.name;
    EXPECT_EQ(env.actions->flowers.size(), c.sent) << c.name;
  }
  EXPECT_EQ(env.actions->flowers[0], (std::pair<int64_t, int32_t>{101, 1}));
  EXPECT_EQ(panel->flowerNumber(), 0);
  // The room merely recorded the request for a flight and no landing was reported, so the panel
  // still counts as animating. The last case shows that a tap in this state still gets its tip.
  EXPECT_TRUE(panel->isFlowerAnimating());
  EXPECT_EQ(panel->flowerImageName(), FlowerSendPanel::kNoFlowersImage);
  EXPECT_EQ(panel->liveFlowerNumberView()->numberLabel()->text(), "0");
  EXPECT_EQ(env.eventLabels("sendFlower"), (std::vector<std::string>{"送花"}));
}

// The tap is refused first for an unanswered send, then for an empty microphone, and at the end
// for having no votes, with one successful send in between.
TEST_F(FlowerPanelTest, TheVotesButtonsChecksInOrder) {
  env.logIn();
  env.members->currentMic = "101";
  env.services->packages->list = {packageGift("50", 1, true)};
  open();
  packageChanged();
  EXPECT_FALSE(panel->sendVotesButton()->isHidden());
  EXPECT_EQ(panel->liveVotesNumberView()->numberLabel()->text(), "1");
  EXPECT_EQ(panel->votesImageName(), FlowerSendPanel::kVotesLeftImage);
  // A send still unanswered: nothing at all, the tip stays.
  env.services->packages->canSend = false;
  tapVotes();
  EXPECT_NE(panel->tipsImageView(), nullptr);
  EXPECT_TRUE(env.services->packages->sends.empty());
  env.services->packages->canSend = true;
  env.members->currentMic.reset();
  tapVotes();
  // The tip is retired even though this tap sends nothing, so that step comes before the
  // microphone check.
  EXPECT_EQ(room->calls, (std::vector<std::string>{std::string("tip:") + FlowerSendPanel::kNoMicGiftTip}));
  EXPECT_EQ(panel->tipsImageView(), nullptr);
  env.members->currentMic = "101";
  tapVotes();
  EXPECT_EQ(env.services->packages->sends, (std::vector<std::string>{"1->101"}));
  EXPECT_EQ(room->calls.back(), "vote");
  // The test lowers the count itself and announces it, as the recorded send does not change this
  // list.
  env.services->packages->list = {packageGift("50", 0, true)};
  packageChanged();
  EXPECT_EQ(panel->votesImageName(), FlowerSendPanel::kNoVotesImage);
  tapVotes();
  EXPECT_EQ(titleOf(panel->lastAlert()), FlowerSendPanel::kNoVotesTitle);
  EXPECT_EQ(messageOf(panel->lastAlert()), FlowerSendPanel::kNoVotesMessage);
  EXPECT_EQ(env.services->packages->sends.size(), 1U);
}

TEST_F(FlowerPanelTest, WithoutARoomGiftTheVotesStayHiddenAndARetiredTipStaysRetired) {
  env.logIn();
  // Three gifts are owned, but the last argument is false, so ownership alone does not bring up
  // the votes button.
  env.services->packages->list = {packageGift("50", 3, false)};
  open();
  packageChanged();
  EXPECT_TRUE(panel->sendVotesButton()->isHidden());
  EXPECT_TRUE(panel->tipsImageView()->isHidden());
  // Retired once (as after a tap in an earlier run): a new panel drops the tip at the first refresh.
  platform::UserDefaults::standard().setString(FlowerSendPanel::kTipsSeenKey, "1");
  env.services->packages->list = {packageGift("50", 3, true)};
  auto next = FlowerSendPanel::make(env.context, env.services);
  next->view()->setFrame(ui::Rect{220, 190, 92, 45});
  env.window->addSubview(next->view());
  packageChanged();
  EXPECT_FALSE(next->sendVotesButton()->isHidden());
  EXPECT_EQ(next->tipsImageView(), nullptr);
}

// Whether a pixel is coloured (not white, grey or black).
bool colourful(const ui::Color& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.25 && c.a > 0.5; }

TEST_F(FlowerPanelTest, TheFlowerAndVoteButtonsLookSpentOnceNothingIsLeft) {
  env.logIn();
  env.members->currentMic = "101";
  open();
  struct Case {
    const char* name;
    std::function<void(bool left)> give;
    std::function<std::shared_ptr<ui::Button>()> button;
    // A point of the button (in pixels at twice the size) its picture alone covers.
    int x, y;
  };
  const std::vector<Case> cases = {
      {"flowers", [&](bool left) { flowers(left ? 3 : 0); }, [&] { return panel->sendFlowerButton(); }, 38, 5},
      {"votes",
       [&](bool left) {
         env.services->packages->list = {packageGift("50", left ? 2 : 0, true)};
         packageChanged();
       },
       [&] { return panel->sendVotesButton(); }, 38, 52},
  };
  for (const auto& c : cases) {
    c.give(true);
    const auto left = ui::renderView(*c.button(), 2)->pixelAt(c.x, c.y);
    c.give(false);
    const auto spent = ui::renderView(*c.button(), 2)->pixelAt(c.x, c.y);
    EXPECT_TRUE(colourful(left)) << c.name << " left: " << left.r << "," << left.g << "," << left.b << "," << left.a;
    EXPECT_FALSE(colourful(spent)) << c.name << " spent: " << spent.r << "," << spent.g << "," << spent.b;
    // A transparent pixel would also pass as not coloured, so the alpha is checked separately.
    EXPECT_GT(spent.a, 0.5) << c.name << ": the spent button is still drawn";
  }
}

TEST(FlowerFlight, TheFlowerFliesTheCurveForTwoSecondsThenLandsAndLeaves) {
  GiftPanelEnvironment env;
  auto room = std::make_shared<RecordingFlowerRoom>();
  auto flower = FlowerFlightView::make(nullptr, ui::Size{64, 64});
  flower->setDelegate(room);
  flower->setStartPoint(ui::Point{300, 250});
  flower->setEndPoint(ui::Point{160, 125});
  // The position depends on the given time alone, so the curve can be checked before the view is
  // in a window or flying.
  EXPECT_EQ(flower->positionAt(0), (ui::Point{300, 250}));
  EXPECT_EQ(flower->positionAt(2.0), (ui::Point{160, 125}));
  // Half way along the curve (t = 0.5) with control point (10, 175).
  const double halfTime = 0.01 + (2.0 - 0.01) * std::sqrt(0.5);
  const auto mid = flower->positionAt(halfTime);
  EXPECT_NEAR(mid.x, 0.25 * 300 + 0.5 * 10 + 0.25 * 160, 1e-6);
  EXPECT_NEAR(mid.y, 0.25 * 250 + 0.5 * 175 + 0.25 * 125, 1e-6);
  // Starting invisible makes the later alpha check prove that the flight itself fades the flower
  // in.
  flower->setAlpha(0);
  env.window->addSubview(flower);
  flower->startAnimating();
  env.loop.advance(platform::seconds(1.0));
  EXPECT_TRUE(flower->isFlying());
  EXPECT_NEAR(flower->alpha(), 1.0, 0.05);
  EXPECT_TRUE(room->calls.empty());
  // Brings the total to 2.1 seconds, just past the end of the flight.
  env.loop.advance(platform::seconds(1.1));
  EXPECT_EQ(room->calls, (std::vector<std::string>{"landed"}));
  EXPECT_EQ(flower->superview(), nullptr);
  EXPECT_FALSE(flower->isFlying());
}

// ---- Song request ------------------------------------------------------------------------------------------

class RecordingSongRoom : public QVRequestSongViewControllerDelegate {
 public:
  std::vector<std::string> calls;
  void onRechargeButtonPressedWithRequestSongViewController() override { calls.emplace_back("recharge"); }
  void onRequestSongFinishedWithRequestSongViewController() override { calls.emplace_back("finished"); }
  void onLackOfChargeWithRequestSongViewController() override { calls.emplace_back("lack"); }
};

class RequestSongTest : public ::testing::Test {
 protected:
  GiftPanelEnvironment env;
  std::shared_ptr<RecordingSongRoom> room = std::make_shared<RecordingSongRoom>();
  std::shared_ptr<RequestSongSheet> sheet;
  std::shared_ptr<ui::View> holder;

  // Users 101 and 102 are on the two microphones, while 555 is in the gift list without being on
  // either, which makes it the off-microphone receiver. The gift costs 300, the limit the balance
  // checks turn on.
  RequestSongTest() {
    env.logIn();
    env.services->catalogue = {panelGift("777", "101", "热门", "点歌券", "300")};
    env.services->songGiftId = "777";
    env.members->currentMic = "101";
    env.members->rightMic = "102";
    env.members->giftList = {giftUser("101"), giftUser("102"), giftUser("555")};
    holder = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    env.window->addSubview(holder);
  }
  // Kept apart from the constructor so that a test can still change the services first. The second
  // of loop time lets the sheet reach its resting place.
  void attach() {
    sheet = RequestSongSheet::make(env.context, env.services);
    sheet->setDelegate(room);
    sheet->attachWithAnimationToHolderView(holder);
    env.loop.advance(platform::seconds(1));
  }
  // Dismisses the alert of an earlier attempt first, so that a visible alert afterwards belongs to
  // this request.
  void request() {
    if (auto alert = sheet->lastAlert()) alert->dismissWithClickedButtonIndex(0, false);
    ui::Control c;
    sheet->onRequestSongBtnPressed(c);
  }
};

TEST_F(RequestSongTest, AttachingShowsThePriceTheFirstReceiverAndAsksForTheBalance) {
  attach();
  EXPECT_EQ(sheet->contentHolderView()->frame().maxY(), 568);
  EXPECT_EQ(sheet->instrucionTextView()->text(), "点播一首歌曲300Kuv币，您点歌成功后主播会主动私聊你哦。");
  EXPECT_EQ(sheet->userNameLabel()->text(), "用户101");
  EXPECT_EQ(env.services->activities->count("price(300)"), 1U);
  EXPECT_EQ(env.services->activities->count("activities(0,room)"), 1U);
  ASSERT_EQ(env.services->balanceRequests.size(), 1U);
  // -1 marks a balance not yet answered, which keeps it distinct from having 0 coins.
  EXPECT_EQ(sheet->availableCharge(), -1);
  env.services->answerBalance(GiftPanelServices::BalanceAnswer::kCoins, "450");
  EXPECT_EQ(sheet->wealthyInfoLabel()->text(), "450枚");
  EXPECT_EQ(sheet->availableCharge(), 450);
  // A recharge anywhere asks again.
  platform::NotificationCenter::defaultCenter().post("kCommonRechargeFinishdeNotification");
  EXPECT_EQ(env.services->balanceRequests.size(), 1U);
}

TEST_F(RequestSongTest, ARequestIsCheckedInOrderAndPaidWithOneGift) {
  attach();
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string message;
    size_t sent;
    size_t prompts;
  };
  // Both sent and prompts are running totals. The second and third cases also lack a balance, yet
  // prompts stays at 1, so the receiver is checked before the money. In the last case 299 is below
  // 300 and the total becomes 2.
  const std::vector<Case> cases = {
      {"balance unknown", [] {}, "", 0, 1},
      {"no receiver", [&] { sheet->loadSelectedUserItem(nullptr); }, RequestSongSheet::kNoReceiverMessage, 0, 1},
      {"off the microphone", [&] { sheet->loadSelectedUserItem(giftUser("555")); }, RequestSongSheet::kOffMicMessage, 0,
       1},
      {"one coin short",
       [&] {
         sheet->loadSelectedUserItem(giftUser("102"));
         env.services->answerBalance(GiftPanelServices::BalanceAnswer::kCoins, "299");
       },
       "", 0, 2},
  };
  for (const auto& c : cases) {
    // Asks anew before each case, so the last one has a request to answer.
    sheet->requestUserWealthyInfo();
    c.setUp();
    request();
    // A dismissed alert may still be the sheet's last one, so an invisible alert is read as no
    // message.
    EXPECT_EQ(messageOf(sheet->lastAlert() && sheet->lastAlert()->isVisible() ? sheet->lastAlert() : nullptr),
              c.message)
        << c.name;
    EXPECT_EQ(env.actions->gifts.size(), c.sent) << c.name;
    EXPECT_EQ(env.services->activities->count("rechargePrompt"), c.prompts) << c.name;
  }
  // Exactly the price is enough.
  sheet->requestUserWealthyInfo();
  env.services->answerBalance(GiftPanelServices::BalanceAnswer::kCoins, "300");
  request();
  ASSERT_EQ(env.actions->gifts.size(), 1U);
  const auto& order = env.actions->gifts[0];
  EXPECT_EQ(order.baseGoodId, 777);
  EXPECT_EQ(order.goodId, 9777);
  EXPECT_EQ(order.count, 1);
  // User 102 is still selected from the last table case, as neither a refused request nor a new
  // balance resets the receiver.
  EXPECT_EQ(order.receiverId, 102);
  EXPECT_FALSE(order.isPrivate);
  // This log is not cleared between attempts, so the single entry also shows that the refused ones
  // reported nothing to the room.
  EXPECT_EQ(room->calls, (std::vector<std::string>{"finished"}));
  EXPECT_EQ(env.eventLabels("requestSongSuccess"), (std::vector<std::string>{"点歌成功扣费"}));
  env.loop.advance(platform::seconds(1));
  EXPECT_EQ(sheet->view()->superview(), nullptr);
}

TEST_F(RequestSongTest, WithoutTheConfiguredGiftTheRequestIsUnavailableAndNothingIsSent) {
  // The catalogue holds 777 alone, so this id finds no gift. It is set before the sheet is made.
  env.services->songGiftId = "888";
  attach();
  // Far more than the price, so a lack of coins cannot be what stops the request.
  env.services->answerBalance(GiftPanelServices::BalanceAnswer::kCoins, "100000");
  request();
  EXPECT_EQ(messageOf(sheet->lastAlert()), RequestSongSheet::kUnavailableMessage);
  EXPECT_TRUE(env.actions->gifts.empty());
  EXPECT_EQ(env.services->activities->count("rechargePrompt"), 0U);
}

}  // namespace
