// The video area on a live manager with fake sessions and engines: overlays, play status,
// placement, page changes, arrows, taps and usage-log records.
#include <gmock/gmock.h>

#include "MediaPlayerFixture.h"
#include "liveroom/LiveRoomDisconnectHandler.h"
#include "liveroom/QVMovieKitView.h"
#include "liveroom/VideoPlacement.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "platform/ui/TouchSimulator.h"
#include "signalling/CasSessionDelegate.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using platform::seconds;
using ::testing::ElementsAre;
using Area = QVMediaPlayerViewController;

// ---- Building ---------------------------------------------------------------------------------------

TEST_F(MediaPlayerTest, EachPageIsBuiltWithItsOverlaysAndShowsRetry) {
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(page(slot)->tag(), 1000 + slot);
    EXPECT_THAT(tags(slot), ElementsAre(1900, 1200, 1400, 1800, 2100, 2000)) << "slot " << slot;
    // Every overlay covers the whole page, so the order of the subviews alone decides what the
    // user sees: the last one hides the rest.
    for (const auto& overlay : page(slot)->subviews()) EXPECT_EQ(overlay->frame(), (ui::Rect{0, 0, 320, 240}));
  }
  const auto starting = page(0)->viewWithTag(Area::kStartingViewTag);
  EXPECT_EQ(starting->backgroundColor(), ui::Color::rgb255(40, 40, 40));
  // The 163 x 142 picture is centred on the 320 x 240 page: (320 - 163) / 2 = 78.5 and (240 - 142)
  // / 2 = 49.
  EXPECT_EQ(starting->subviews().at(0)->frame(), (ui::Rect{78.5, 49, 163, 142}));
  EXPECT_EQ(area->backScrollView()->numberOfPages(), 3u);
  EXPECT_TRUE(area->backScrollView()->enableCircularScroll());
  EXPECT_EQ(manager->delegate(), area) << "the area is the manager's delegate from its creation";
}

// ---- The manager's events -------------------------------------------------------------------------------

TEST_F(MediaPlayerTest, APlayerRequestPutsTheEngineViewUnderStartingAndPlaysTheSlot) {
  enter("12345");
  // Slot 1 is chosen before the login, so the player request that the microphone list triggers is
  // for a page other than the initial one.
  manager->setCurrentMicIndex(1);
  // Clearing the log here limits the count below to what the login causes.
  services->log->calls.clear();
  loginWithMics({mic(1, "B")});

  EXPECT_EQ(services->log->count("engine1.play(1)"), 1u) << "the request is answered with playWithPlayID";
  const auto subviews = page(1)->subviews();
  // Stops the test before size() - 2 could wrap around on a page with fewer than two subviews.
  ASSERT_GE(subviews.size(), 2u);
  EXPECT_EQ(subviews.back()->tag(), Area::kStartingViewTag);
  EXPECT_EQ(subviews[subviews.size() - 2]->tag(), Area::kVideoViewTag);
  const auto video = std::dynamic_pointer_cast<QVMovieKitView>(subviews[subviews.size() - 2]);
  ASSERT_TRUE(video);
  // The page holds a QVMovieKitView wrapped around the engine's view, so the comparison is with
  // the wrapped view, not with the subview itself.
  EXPECT_EQ(video->movieView(), manager->getVideoViewWithIndex(1));
  EXPECT_EQ(area->lastPageIndex(), 1) << "the shown slot's page is the current one";
  EXPECT_EQ(area->backScrollView()->currentPage(), 1u);
}

// A 640 x 360 video is scaled by 0.5 to the page's width of 320. Its height becomes 180, which
// leaves (240 - 180) / 2 = 30 above and below, and the black view has to lie directly beneath to
// fill those bars.
TEST_F(MediaPlayerTest, PlayingBringsTheVideoToTheFrontOverTheBackdropWithStatusSix) {
  enter("12345");
  loginWithMics({micWithVideo(1, "B", 640, 360)});
  services->engine()->raise(kQVMobileRTPEventReady, 1);
  EXPECT_EQ(status(1), kMicPlayStatusReady);

  services->engine()->raise(kQVMobileRTPEventPlaying, 1);
  const auto subviews = page(1)->subviews();
  EXPECT_EQ(subviews.back()->tag(), Area::kVideoViewTag);
  EXPECT_EQ(subviews.back()->frame(), (ui::Rect{0, 30, 320, 180}));
  EXPECT_EQ(subviews[subviews.size() - 2]->tag(), Area::kBlackViewTag) << "letterboxed on black";
  EXPECT_EQ(status(1), kMicPlayStatusVideoShown);
  EXPECT_TRUE(area->backScrollView()->isScrollEnabled());
}

// 320 x 240 has the page's own ratio and leaves no bars, so the black view must not be raised to
// the place just under the video.
TEST_F(MediaPlayerTest, AVideoFillingThePageComesToTheFrontWithoutTheBackdrop) {
  enter("12345");
  loginWithMics({micWithVideo(0, "A", 320, 240)});
  services->engine()->raise(kQVMobileRTPEventPlaying, 0);
  const auto subviews = page(0)->subviews();
  EXPECT_EQ(subviews.back()->tag(), Area::kVideoViewTag);
  EXPECT_EQ(subviews.back()->frame(), (ui::Rect{0, 0, 320, 240}));
  EXPECT_NE(subviews[subviews.size() - 2]->tag(), Area::kBlackViewTag);
}

TEST_F(MediaPlayerTest, ASlotReplayedOnANewEngineShowsTheNewViewPlaced) {
  enter("12345");
  loginWithMics({micWithVideo(0, "A", 640, 360)});
  services->engine()->raise(kQVMobileRTPEventPlaying, 0);
  // This reference keeps the first engine's wrapper alive after it leaves the page, so that its
  // missing superview can be checked below.
  const auto before = page(0)->subviews().back();
  post(QVLiveCASDidChangeCmsNotificationName);  // a new engine plays the slot without a new request
  ASSERT_EQ(services->engines.size(), 2u);
  services->engine()->raise(kQVMobileRTPEventPlaying, 0);
  const auto after = std::dynamic_pointer_cast<QVMovieKitView>(page(0)->subviews().back());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->movieView(), manager->getVideoViewWithIndex(0));
  EXPECT_EQ(after->frame(), (ui::Rect{0, 30, 320, 180}));
  EXPECT_FALSE(before->superview()) << "one engine view per slot in its page";
  const auto shown = tags(0);
  // A count over all tags also catches a stale video view lying lower in the page, which a look at
  // the top subview would miss.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), Area::kVideoViewTag), 1);
}

// One engine event with the overlay expected on top of the page and the play status expected in
// the manager.
struct OverlayCase {
  const char* name;
  int event;
  int topTag;
  int32_t status;  // kMicPlayStatusNew: unchanged
};

class MediaPlayerEvents : public MediaPlayerTest, public ::testing::WithParamInterface<OverlayCase> {};

// Only slot 2 has a performer, and both the event and the checks are for that slot. Overlay and
// status are checked separately because they needn't change together: the "neither" row raises an
// overlay but leaves the status as it was.
TEST_P(MediaPlayerEvents, EachEngineEventShowsItsOverlayAndStatus) {
  enter("12345");
  loginWithMics({mic(2, "C")});
  services->engine()->raise(GetParam().event, 2);
  EXPECT_EQ(topTag(2), GetParam().topTag);
  EXPECT_EQ(status(2), GetParam().status);
}

// Lost audio alone gives the same result as normal playing, since there is still a picture to
// show. Lost video has an overlay and a status of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaPlayerEvents,
    ::testing::Values(OverlayCase{"ready", kQVMobileRTPEventReady, Area::kStartingViewTag, kMicPlayStatusReady},
                      OverlayCase{"playing", kQVMobileRTPEventPlaying, Area::kVideoViewTag, kMicPlayStatusVideoShown},
                      OverlayCase{"noAudio", kQVMobileRTPEventNoAudio, Area::kVideoViewTag, kMicPlayStatusVideoShown},
                      OverlayCase{"noVideo", kQVMobileRTPEventNoVideo, Area::kNoVideoViewTag, kMicPlayStatusNoVideo},
                      OverlayCase{"neither", kQVMobileRTPEventNeither, Area::kNoMediaViewTag, kMicPlayStatusNew}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaPlayerTest, NoMediaAsksForANewPlayTenSecondsLater) {
  enter("12345");
  loginWithMics({mic(1, "B")});
  services->engine()->raise(kQVMobileRTPEventNeither, 1);
  EXPECT_EQ(topTag(1), Area::kNoMediaViewTag);
  // The login has already played slot 1 once; without clearing, that call would be counted as the
  // retry.
  services->log->calls.clear();

  // The two advances bracket the delay: nothing at 9.9 s, a play by 10.0 s.
  loop.advance(seconds(9.9));
  EXPECT_EQ(services->log->count("engine1.play(1)"), 0u);
  loop.advance(seconds(0.1));
  EXPECT_GE(services->log->count("engine1.play(1)"), 1u) << "retryPlayWhenNoMediaInMicIndex reached the engine";
  EXPECT_EQ(topTag(1), Area::kNoMediaViewTag) << "the retry's request shows no media again";
  // The retry's request puts the video view on top for a new start, yet it has to end up just
  // below the no-media overlay.
  EXPECT_EQ(tags(1)[tags(1).size() - 2], Area::kVideoViewTag);
}

TEST_F(MediaPlayerTest, AVideoAreaGoneBeforeTheRetryAsksNothing) {
  enter("12345");
  loginWithMics({mic(1, "B")});
  services->engine()->raise(kQVMobileRTPEventNeither, 1);
  // The retry is already scheduled when the test gives up its reference to the area. Running the
  // full ten seconds then shows that the pending retry has no effect once the area is gone.
  area.reset();
  window->removeFromSuperview();
  services->log->calls.clear();
  loop.advance(seconds(10));
  EXPECT_EQ(services->log->count("engine1.play(1)"), 0u);
}

TEST_F(MediaPlayerTest, APlayerReadyMoreThanThreeSecondsAfterItsRequestIsLogged) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B")});
  // Both slots were requested at the login, so one clock serves for both: slot 0 is ready after
  // 2.5 s, slot 1 after 2.5 + 1.7 = 4.2 s.
  loop.advance(seconds(2.5));
  services->engine()->raise(kQVMobileRTPEventReady, 0);
  EXPECT_TRUE(logged.empty()) << "2.5 s is in time";

  loop.advance(seconds(1.7));
  services->engine()->raise(kQVMobileRTPEventReady, 1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].code, 30000005);
  EXPECT_EQ(logged[0].values[0], manager->getMicUserPlayIPAndPortWithMicIndex(1));
  // The excess over the three seconds, in milliseconds: 4200 - 3000 = 1200.
  EXPECT_EQ(logged[0].values[1], "1200");
  // The room id given to enter().
  EXPECT_EQ(logged[0].values[2], "12345");
  EXPECT_EQ(logged[0].values[3], std::nullopt);
  EXPECT_EQ(logged[0].values[5], std::nullopt);
}

TEST_F(MediaPlayerTest, ASlotWithoutPerformerShowsNoPerformerWithStatusTwo) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(2, "C")});
  // Slot 2 had a performer and loses it by this direct call, whereas slot 1 was empty in the
  // microphone list from the start. Both ways must lead to the same overlay.
  area->noUserOnMicFor(2);
  EXPECT_EQ(topTag(2), Area::kNoMicUserViewTag);
  EXPECT_EQ(status(2), kMicPlayStatusNoPerformer);
  EXPECT_EQ(topTag(1), Area::kNoMicUserViewTag) << "the list's empty slot";
}

// Going to the background replaces the "video shown" status with "no performer". Coming back
// changes the overlay only; the earlier status isn't brought back.
TEST_F(MediaPlayerTest, BackgroundThenForegroundShowsRetryAndLeavesStatusTwo) {
  enter("12345");
  loginWithMics({mic(1, "B")});
  services->engine()->raise(kQVMobileRTPEventPlaying, 1);
  area->didEnterBackground(1);
  EXPECT_EQ(topTag(1), Area::kNoMicUserViewTag);
  area->didEnterForeground(1);
  EXPECT_EQ(topTag(1), Area::kRetryViewTag);
  EXPECT_EQ(status(1), kMicPlayStatusNoPerformer);
}

TEST_F(MediaPlayerTest, RecoveringTheCurrentSlotShowsItsKeptStatusAndReEnablesItsVideoAfterTheMove) {
  enter("12345");
  manager->setCurrentMicIndex(2);
  loginWithMics({micWithVideo(2, "C", 640, 360)});
  services->engine()->raise(kQVMobileRTPEventPlaying, 2);
  area->didEnterBackground(2);  // the backdrop of no performer on top, status 2
  // Going to the background has overwritten the status, so it is set again by hand: the recovery
  // picks its overlay from the status the manager holds.
  manager->setMicPlayStatus(kMicPlayStatusVideoShown, 2);
  // Moving to page 0 gives the recovery a real page change to make, back to slot 2.
  area->scrollToPage(0, false);

  const auto view = manager->getVideoViewWithIndex(2);
  area->showWaitingHUD();
  area->didNeedRecoverPlay(2, view, true);
  EXPECT_EQ(area->HUD(), nullptr) << "the recovery hides the waiting indicator";
  EXPECT_EQ(topTag(2), Area::kVideoViewTag);
  EXPECT_EQ(page(2)->subviews().back()->frame(), (ui::Rect{0, 30, 320, 180}));
  // The page index changes at once, while the scroll view's own page is checked only after time
  // has passed.
  EXPECT_EQ(area->lastPageIndex(), 2);
  const auto video = area->kitViewForVideoView(view, 2);
  // A deliberately wrong frame serves as a marker: as long as it stays, nothing has placed the
  // view again. It is intact after 0.29 s and replaced by 0.31 s, which pins the delayed step
  // between the two.
  video->setFrame({1, 2, 3, 4});
  loop.advance(seconds(0.29));
  EXPECT_EQ(video->frame(), (ui::Rect{1, 2, 3, 4}));
  loop.advance(seconds(0.02));
  EXPECT_EQ(video->frame(), (ui::Rect{0, 30, 320, 180})) << "enablePlayerVideo placed the view again";
  loop.advance(seconds(0.1));
  EXPECT_EQ(area->backScrollView()->currentPage(), 2u);
}

// The status kept by the manager before a recovery and the overlay it should bring to the top.
struct RecoverCase {
  int32_t status;
  int topTag;
};

class MediaPlayerRecovery : public MediaPlayerTest, public ::testing::WithParamInterface<RecoverCase> {};

// The status is written straight into the manager, so no engine event has prepared the page. The
// call passes no video view, and the overlay has to follow from the status alone.
TEST_P(MediaPlayerRecovery, TheKeptStatusChoosesTheOverlay) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B")});
  manager->setMicPlayStatus(GetParam().status, 1);
  area->didNeedRecoverPlay(1, nullptr, false);
  EXPECT_EQ(topTag(1), GetParam().topTag);
}

// A kept "no performer" status leads to the starting overlay, not to the no-performer one, because
// a recovery is about to play the slot again.
INSTANTIATE_TEST_SUITE_P(Table, MediaPlayerRecovery,
                         ::testing::Values(RecoverCase{kMicPlayStatusReady, Area::kStartingViewTag},
                                           RecoverCase{kMicPlayStatusNoVideo, Area::kNoVideoViewTag},
                                           RecoverCase{kMicPlayStatusNoPerformer, Area::kStartingViewTag},
                                           RecoverCase{kMicPlayStatusVideoShown, Area::kVideoViewTag}));

// Stands in for the screen that contains the video area and records each disconnect it is told of,
// in order.
class DisconnectScreen : public BaseUIViewController, public LiveRoomDisconnectHandler {
 public:
  void dealDisconnectFromSrvWithType(int32_t type, const std::optional<std::string>& msg) override {
    calls.emplace_back(type, msg);
  }
  std::vector<std::pair<int32_t, std::optional<std::string>>> calls;
};

TEST_F(MediaPlayerTest, AChatSessionLossGoesToTheParentScreenUnchanged) {
  auto screen = std::make_shared<DisconnectScreen>();
  // Being a child of the screen is the only link between the two; the area is given no handler
  // directly.
  screen->addChildViewController(area);
  area->didDisconnectCASSessionWithDict(
      {{keyCasSessionProtocalDiconnectTypeKey, 3}, {keyCasSessionProtocalMsgKey, std::string("房间已关闭")}});
  // With no message key in the dictionary the handler must receive an empty optional, not an empty
  // string.
  area->didDisconnectCASSessionWithDict({{keyCasSessionProtocalDiconnectTypeKey, 1}});
  ASSERT_EQ(screen->calls.size(), 2u);
  EXPECT_EQ(screen->calls[0], std::make_pair(3, std::optional<std::string>("房间已关闭")));
  EXPECT_EQ(screen->calls[1], std::make_pair(1, std::optional<std::string>()));
}

// Valid slots are 0 to 2. The calls below go past both ends of that range, with -1 and -2 below it
// and 3, 7 and 9 above it.
TEST_F(MediaPlayerTest, EventsForASlotOutsideTheRingChangeNothing) {
  enter("12345");
  loginWithMics({mic(0, "A")});
  services->engine()->raise(kQVMobileRTPEventPlaying, 0);  // no first-picture wait left
  const auto before = tags(0);
  services->log->calls.clear();
  area->didGotPlayerID(0, true, 3, false);
  area->didFinishedInitPlayer(-1);
  // The view is slot 0's real one and only the index is wrong, so the unchanged tags also show
  // that the view wasn't taken out of its page.
  area->didVideoStartToRenderForPlayerID(0, manager->getVideoViewWithIndex(0), 7);
  area->didNoMedia(3);
  area->noUserOnMicFor(-2);
  area->didNeedRecoverPlay(9, nullptr, false);
  // Eleven seconds outlast the ten-second retry, so a retry wrongly scheduled by didNoMedia(3)
  // would appear in the log as engine1.play(3).
  loop.advance(seconds(11));
  EXPECT_EQ(tags(0), before);
  EXPECT_EQ(area->lastPageIndex(), 0);
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(services->log->count("engine1.play(3)"), 0u);
}

// ---- Page changes ---------------------------------------------------------------------------------------

TEST_F(MediaPlayerTest, ADragToTheNextPageMakesItCurrentAndPostsRight) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B"), mic(2, "C")});
  // Both side notifications are watched, so that one posted for the wrong side fails the check as
  // well.
  NotificationLog posts({ChangeLeftMicToCurrentMicNotificationName, ChangeRightMicToCurrentMicNotificationName});
  ASSERT_TRUE(
      ui::ScrollDragSimulator::drag(area->backScrollView(), {{700, 0}, {800, 0}, {900, 0}}, seconds(0.3), {800, 0}));
  EXPECT_EQ(area->backScrollView()->currentPage(), 1u);
  EXPECT_EQ(manager->currentMicIndex(), 1);
  EXPECT_EQ(area->direction(), Area::Direction::kRight);
  EXPECT_THAT(posts.names(), ElementsAre(ChangeRightMicToCurrentMicNotificationName));

  // This drag mirrors the first around x = 640, two page widths of 320: 700, 800, 900 went right,
  // and 580, 480, 380 go left. It starts on page 1 and uses the same centre, since the position at
  // rest doesn't depend on the page.
  ASSERT_TRUE(
      ui::ScrollDragSimulator::drag(area->backScrollView(), {{580, 0}, {480, 0}, {380, 0}}, seconds(0.3), {-800, 0}));
  EXPECT_EQ(manager->currentMicIndex(), 0);
  // The log isn't cleared between the drags, so the list holds the first notification too.
  EXPECT_THAT(posts.names(),
              ElementsAre(ChangeRightMicToCurrentMicNotificationName, ChangeLeftMicToCurrentMicNotificationName));
}

TEST_F(MediaPlayerTest, EveryDragIsMeasuredFromThePageAtRest) {
  NotificationLog posts({ChangeLeftMicToCurrentMicNotificationName, ChangeRightMicToCurrentMicNotificationName});
  // A failed ASSERT inside a lambda leaves only the lambda, not the test; the checks at the end
  // still run.
  const auto next = [&] {
    ASSERT_TRUE(ui::ScrollDragSimulator::drag(area->backScrollView(), {{700, 0}, {800, 0}}, seconds(0.2), {800, 0}));
  };
  const auto previous = [&] {
    ASSERT_TRUE(ui::ScrollDragSimulator::drag(area->backScrollView(), {{580, 0}, {480, 0}}, seconds(0.2), {-800, 0}));
  };
  // Two steps each way cross the join between pages 0 and 2 in both directions. The coordinates
  // are the same on every page, so a position carried over from the last drag would show up as a
  // wrong page.
  previous();
  previous();
  next();
  next();
  EXPECT_EQ(area->backScrollView()->currentPage(), 0u) << "0 -> 2 -> 1 -> 2 -> 0";
  EXPECT_THAT(posts.names(),
              ElementsAre(ChangeLeftMicToCurrentMicNotificationName, ChangeLeftMicToCurrentMicNotificationName,
                          ChangeRightMicToCurrentMicNotificationName, ChangeRightMicToCurrentMicNotificationName));
}

TEST_F(MediaPlayerTest, HandlingThePageHandledLastPostsNothing) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B")});
  // The manager is moved to slot 2 behind the area's back. If page 0 were handled a second time,
  // the manager's index would fall back to 0.
  manager->setCurrentMicIndex(2);
  NotificationLog posts({ChangeLeftMicToCurrentMicNotificationName, ChangeRightMicToCurrentMicNotificationName});
  area->lazyScrollViewDidEndDecelerating(*area->backScrollView(), 0);  // page 0 was handled last
  EXPECT_TRUE(posts.names().empty());
  EXPECT_EQ(manager->currentMicIndex(), 2);
}

// One tap on an arrow: the number of microphones, the page it starts from, the side, and the slot
// it should lead to.
struct ArrowCase {
  int32_t players;
  int64_t fromPage;
  bool left;
  int32_t toSlot;
};

class MediaPlayerArrows : public MediaPlayerTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(MediaPlayerArrows, AnArrowStepsOnTheRingOfThreeAndPostsItsSide) {
  const auto& c = GetParam();
  area->showMediaPlayerWithPlayerNumber(c.players);
  area->scrollToPage(c.fromPage, false);
  // Arrows stay hidden until asked for, so they are brought up before the tap.
  area->setGuideArrowsShowed(true, 0.3);
  // The tap notification is watched as well: if the arrow's touch also reached the area's own tap
  // handling, the exact list below would have an extra entry.
  NotificationLog posts({ChangeLeftMicToCurrentMicNotificationName, ChangeRightMicToCurrentMicNotificationName,
                         QVTapGestureNotificationName});
  ASSERT_TRUE(ui::TouchSimulator::tapView(c.left ? area->buttonLeftArrow() : area->buttonRightArrow()));
  loop.advance(seconds(0.5));
  EXPECT_EQ(manager->currentMicIndex(), c.toSlot);
  EXPECT_EQ(area->lastPageIndex(), c.toSlot);
  EXPECT_THAT(posts.names(), ElementsAre(c.left ? ChangeLeftMicToCurrentMicNotificationName
                                                : ChangeRightMicToCurrentMicNotificationName))
      << "and no tap announcement";
  // With two microphones there are only pages 0 and 1, but the arrows still step through three
  // slots. A left tap from 0 leads to slot 2, which has no page to compare with.
  if (c.toSlot < c.players) {
    EXPECT_EQ(area->backScrollView()->currentPage(), static_cast<size_t>(c.toSlot));
  }
}

// The first two rows wrap around the ends: left from 0 gives 2, right from 2 gives 0. The fourth
// and fifth reach slot 2 in a room of two microphones.
INSTANTIATE_TEST_SUITE_P(Table, MediaPlayerArrows,
                         ::testing::Values(ArrowCase{3, 0, true, 2}, ArrowCase{3, 2, false, 0},
                                           ArrowCase{3, 1, true, 0}, ArrowCase{2, 0, true, 2},
                                           ArrowCase{2, 1, false, 2}, ArrowCase{2, 0, false, 1}));

TEST_F(MediaPlayerTest, ATapOnTheAreaIsAnnounced) {
  NotificationLog posts({QVTapGestureNotificationName});
  // The point lies on the area's vertical midline and below both arrows, which end at y = 78 + 52
  // = 130.
  ui::TouchSimulator::tap({160, 200});
  // Gives the tap time to be announced; the arrow test waits equally long before it checks that
  // there was no announcement.
  loop.advance(seconds(0.5));
  EXPECT_EQ(posts.count(QVTapGestureNotificationName), 1u);
}

// A single microphone doesn't reduce the page count to one. Paging is prevented by switching off
// touches, and a request to show the arrows has no effect.
TEST_F(MediaPlayerTest, OneMicrophoneKeepsThreePagesIgnoresTouchesAndHidesTheArrows) {
  area->showMediaPlayerWithPlayerNumber(1);
  EXPECT_EQ(area->backScrollView()->numberOfPages(), 3u);
  EXPECT_FALSE(area->backScrollView()->isUserInteractionEnabled());
  EXPECT_FALSE(area->backScrollView()->bounces());
  area->setGuideArrowsShowed(true, 0.3);
  EXPECT_TRUE(area->buttonLeftArrow()->isHidden());
  EXPECT_TRUE(area->buttonRightArrow()->isHidden());
}

TEST_F(MediaPlayerTest, ArrowsShowOnlyWhenAskedInARoomOfSeveralMicrophones) {
  area->showMediaPlayerWithPlayerNumber(2);
  EXPECT_EQ(area->backScrollView()->numberOfPages(), 2u);
  area->setGuideArrowsShowed(true, 0.3);
  EXPECT_FALSE(area->buttonLeftArrow()->isHidden());
  EXPECT_EQ(area->buttonLeftArrow()->frame(), (ui::Rect{0, 78, 28, 52}));
  // The right arrow ends flush with the page: 292 + 28 = 320.
  EXPECT_EQ(area->buttonRightArrow()->frame(), (ui::Rect{292, 78, 28, 52}));
  area->setGuideArrowsShowed(false, 0.3);
  EXPECT_TRUE(area->buttonRightArrow()->isHidden());
  // A count of 7 is ignored as a whole, so the two pages and the arrow state set for two
  // microphones remain.
  area->showMediaPlayerWithPlayerNumber(7);  // nothing
  EXPECT_TRUE(area->needShowArrow());
  EXPECT_EQ(area->backScrollView()->numberOfPages(), 2u);
}

// ---- Life ----------------------------------------------------------------------------------------------

TEST_F(MediaPlayerTest, ANewerAreaKeepsTheManagerWhenTheOlderGoes) {
  // Creating an area makes it the manager's delegate at once, while the older one still exists. An
  // area that goes may clear the delegate only if it is still the delegate itself; otherwise the
  // newer area would stop getting events.
  auto newer = Area::create(manager);
  area.reset();
  EXPECT_EQ(manager->delegate(), newer);
  newer.reset();
  EXPECT_EQ(manager->delegate(), nullptr);
}

TEST_F(MediaPlayerTest, ComingOnAndLeavingTheScreenSwitchesTheVideoWhileTheCurrentSlotPlays) {
  enter("12345");
  loginWithMics({mic(0, "A")});
  // Drops the calls from the login, so that the exact list below holds only those caused by the
  // view leaving the window (0) and returning to it (1).
  services->log->calls.clear();
  area->view()->removeFromSuperview();
  window->addSubview(area->view());
  EXPECT_THAT(engineCalls(), ElementsAre("engine1.switchAllVideo(0)", "engine1.switchAllVideo(1)"));
}

// ---- Placement ---------------------------------------------------------------------------------------------

struct PlacementCase {
  // Passed to frameFor() as its first argument; the one row that sets it expects the full page.
  bool standard;
  VideoSize size;
  ui::Rect frame;
};

class VideoPlacementTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(VideoPlacementTable, TheVideoFitsThePageByItsRatio) {
  const auto frame = VideoPlacement::frameFor(GetParam().standard, GetParam().size);
  const auto& want = GetParam().frame;
  // The frames come from divisions that don't end, such as 292.571, so they are compared within a
  // thousandth.
  EXPECT_NEAR(frame.x(), want.x(), 1e-3);
  EXPECT_NEAR(frame.y(), want.y(), 1e-3);
  EXPECT_NEAR(frame.width(), want.width(), 1e-3);
  EXPECT_NEAR(frame.height(), want.height(), 1e-3);
}

// A video wider than the page's 4:3 fills the width, and a narrower one fills the height: 256 x
// 210 becomes 240 * 256 / 210 = 292.571 wide, with (320 - 292.571) / 2 = 13.714 at each side. A
// zero or negative dimension gives no usable ratio, and the video takes the full page.
INSTANTIATE_TEST_SUITE_P(Table, VideoPlacementTable,
                         ::testing::Values(PlacementCase{false, {640, 360}, {0, 30, 320, 180}},
                                           PlacementCase{false, {256, 210}, {13.714, 0, 292.571, 240}},
                                           PlacementCase{false, {640, 480}, {0, 0, 320, 240}},
                                           PlacementCase{true, {320, 240}, {0, 0, 320, 240}},
                                           PlacementCase{false, {0, 0}, {0, 0, 320, 240}},
                                           PlacementCase{false, {-4, 300}, {0, 0, 320, 240}}));

}  // namespace
}  // namespace livetest
