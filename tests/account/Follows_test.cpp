// The follows screen against the loopback community service: its two tabs, the cached page
// before the server's, paging, entering rooms, and removing follows and collections.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AccountTestEnvironment.h"
#include "account/follows/AttentionAnchorViewController.h"
#include "account/follows/AttentionViewController.h"
#include "account/follows/CollectionListCell.h"
#include "account/follows/CollectionRoomViewController.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserManager.h"
#include "peers/world/WorldReplies.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/NotificationLog.h"

namespace {

namespace ui = platform::ui;

// The rooms the follows lists enter, recorded instead of a room screen.
struct EnteredRoom {
  // Empty if the room item carried no id, since the hook replaces a missing value.
  std::string roomId;
  // The anchor whose microphone is entered, or no value when the room comes from the collected
  // rooms.
  std::optional<std::string> micUser;
};

// Holds the environment, the screen under test and the rooms it tried to enter. The tests call the
// lists' table callbacks through the helpers here, and what follows from a tap ends up in entered.
struct FollowsFixture {
  AccountTestEnvironment env;
  std::vector<EnteredRoom> entered;
  std::shared_ptr<AttentionViewController> screen = AttentionViewController::make();

  FollowsFixture() {
    // The hook keeps a pointer to this fixture, so the fixture must not be moved or copied while a
    // list can still enter a room. It returns a plain view controller, so the navigation has
    // something to show.
    ScreenHooks::setLiveRoomScreenMaker(
        [this](const std::shared_ptr<QVRoomItem>& room, const std::optional<std::string>& mic) {
          entered.push_back({room->roomId.value_or(""), mic});
          return std::make_shared<ui::ViewController>();
        });
  }
  // Opens the screen and waits for the server's first page of anchors.
  void open() {
    env.push(screen);
    // The request reaches the service before its answer reaches the list, so one wait is not
    // enough: the second holds until rows or the empty state show. A failed ASSERT leaves open()
    // but not the calling test, which goes on to its own checks.
    ASSERT_TRUE(env.waitFor([&] { return !env.seen("/my/getfollowlist.do").empty(); }));
    ASSERT_TRUE(env.waitFor([&] { return anchors()->rowCount() > 0 || anchors()->showsEmptyState(); }));
    env.settle();
  }
  // Asks the screen on every call, because a test may replace the screen, and the list can be null
  // until the screen has made it.
  std::shared_ptr<AttentionAnchorViewController> anchors() const { return screen->attentionAnchorVC(); }
  // Chooses a tab; a list shown the first time pulls its page from the server.
  void selectTab(int index) {
    screen->buttonSelectedWithIndex(index, *screen->segmentButtonNavigation());
    env.settle();
  }
  // Scrolls to the row and lays the table out before asking for the cell, since a table need not
  // hold cells for rows out of sight. The result is null if the cell is of another type.
  std::shared_ptr<CollectionListCell> cellAt(FollowedListViewController& list, int row) {
    auto& table = *list.smartRefreshTableView();
    table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
    table.layoutIfNeeded();
    return std::dynamic_pointer_cast<CollectionListCell>(table.cellForRowAtIndexPath({0, row}));
  }
  void tap(FollowedListViewController& list, int row) {
    list.didSelectRowAtIndexPath(*list.smartRefreshTableView(), {0, row});
    env.settle();
  }
  // Returns without waiting for the service's answer, so the caller must wait for the row count,
  // the request or the message it expects.
  void remove(FollowedListViewController& list, int row) {
    list.commitEditingStyle(*list.smartRefreshTableView(), ui::TableViewCellEditingStyle::Delete, {0, row});
  }
};

// A follow list page the test chooses, as the service would answer it.
peers::HttpServicePeer::Reply anchorPage(const std::vector<std::pair<std::string, std::string>>& anchors) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [id, room] : anchors) {
    // The name is built from the id, so a test can work out the title: id 891001 gives 主播891001. A
    // room id of "0" is how the tests describe an anchor who is on no microphone.
    list.push_back({{"kuvkuv_id", id}, {"kuvkuv_name", "主播" + id}, {"face", ""}, {"room_id", room}});
  }
  return peers::world::ok({{"list", list}, {"page", peers::world::pageInfo(1, 1)}});
}

}  // namespace

TEST(Follows, TheAnchorsTabShowsFirstAndPagesThroughTheFollowedAnchors) {
  FollowsFixture f;
  f.open();
  ASSERT_TRUE(f.anchors());
  EXPECT_FALSE(f.screen->collectionRoomVC());  // made only when its tab is chosen
  EXPECT_EQ(f.anchors()->rowCount(), 20u);
  EXPECT_EQ(f.anchors()->totalPage(), 2);
  const auto first = f.env.seen("/my/getfollowlist.do").back();
  EXPECT_EQ(first.params.at("page"), "1");
  EXPECT_EQ(first.params.at("pageSize"), "20");
  // The second page is added to the first: 20 rows and the remaining 2 make 22.
  f.anchors()->loadMoreData();
  ASSERT_TRUE(f.env.waitFor([&] { return f.anchors()->rowCount() == 22; }));
  EXPECT_EQ(f.env.seen("/my/getfollowlist.do").back().params.at("page"), "2");
  EXPECT_EQ(f.screen->segmentButtonNavigation()->superview(), f.screen->view()->subviews().front());
}

TEST(Follows, TheCachedPageShowsUntilTheServersAnswerReplacesIt) {
  FollowsFixture f;
  f.open();  // the first visit leaves the page in the reply cache
  ASSERT_EQ(f.anchors()->rowCount(), 20u);
  // The first screen goes away before the handler changes, so what the next one shows at first can
  // come from the reply cache alone.
  f.env.navigation->popViewControllerAnimated(false);
  f.env.settle();

  // The server now holds its answer back until the test lets it go, and then has one anchor.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  // The handler and the release function share ownership of the gate, so it lives as long as
  // either of them does.
  auto gate = std::make_shared<Gate>();
  f.env.service.setHandler("/my/getfollowlist.do", [gate](const peers::HttpServicePeer::Seen&) {
    std::unique_lock lock(gate->mutex);
    // The wait tests the flag as well as the signal, so a request that comes after the release
    // passes straight through instead of waiting for a signal already given.
    gate->opened.wait(lock, [&] { return gate->open; });
    return anchorPage({{"891234", "12345"}});
  });
  const auto release = [gate] {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->opened.notify_all();
  };
  FollowsFixture* fixture = &f;
  f.screen = AttentionViewController::make();
  f.env.push(f.screen);
  // While the gate is shut, 20 rows can only be the cached page, because the answer being held
  // back has a single anchor. The list is tested for null first, as the screen may not have made
  // it yet.
  const bool cached = f.env.waitFor([&] { return fixture->anchors() && fixture->anchors()->rowCount() == 20; });
  // The gate opens before the result is asserted. Otherwise a failed assertion would leave the
  // test with the handler still waiting.
  release();
  ASSERT_TRUE(cached);
  ASSERT_TRUE(f.env.waitFor([&] { return f.anchors()->rowCount() == 1; }));
  f.env.settle();
  EXPECT_EQ(f.cellAt(*f.anchors(), 0)->idText(), "ID: 891234");
}

TEST(Follows, WithoutNetworkAndCacheTheEmptyStateAndTheErrorShow) {
  FollowsFixture f;
  // No network: nothing answers at the service's address, and the device says so.
  f.env.network.setStatus(platform::NetworkStatus::NotReachable);
  ConfigurationItem config = NetConfiguration::sharedNetConfig().configItem();
  config.base_url = "http://127.0.0.1:1";
  NetConfiguration::sharedNetConfig().setConfigItem(config);
  // The default address is changed along with the configured one, so neither of them leads to the
  // loopback service.
  NetConfiguration::setDefaultBaseUrl("http://127.0.0.1:1");
  // Pushed directly and not through open(), which waits for a request to arrive at the service,
  // and none can arrive here.
  f.env.push(f.screen);
  ASSERT_TRUE(f.env.waitFor([&] { return f.anchors() && f.anchors()->showsEmptyState(); }));
  EXPECT_EQ(f.anchors()->rowCount(), 0u);
  EXPECT_EQ(f.anchors()->emptyStateText(), "还没有关注任何主播哦");
  EXPECT_TRUE(f.anchors()->smartRefreshTableView()->viewWithTag(FollowedListViewController::kEmptyPictureTag));
  EXPECT_TRUE(f.anchors()->textAlertView());  // the failure's bubble
  // A tap without network enters nothing.
  f.anchors()->didSelectRowAtIndexPath(*f.anchors()->smartRefreshTableView(), {0, 0});
  EXPECT_TRUE(f.entered.empty());
}

// The first anchor has a room and the second has room id "0". The first row shows the online mark,
// with four spaces before its title, and leads into the room; the second shows neither and brings
// up the alert.
TEST(Follows, AnchorsEnterTheirMicrophoneAndAnAnchorOffTheMicrophonesGetsTheAlert) {
  FollowsFixture f;
  f.env.service.setHandler("/my/getfollowlist.do", [](const peers::HttpServicePeer::Seen&) {
    return anchorPage({{"891001", "23456"}, {"891002", "0"}});
  });
  f.open();
  ASSERT_EQ(f.anchors()->rowCount(), 2u);
  const auto onMic = f.cellAt(*f.anchors(), 0);
  EXPECT_TRUE(onMic->showsOnlineMark());
  EXPECT_EQ(onMic->titleText(), "    主播891001");
  const auto offMic = f.cellAt(*f.anchors(), 1);
  EXPECT_FALSE(offMic->showsOnlineMark());
  EXPECT_EQ(offMic->titleText(), "主播891002");
  EXPECT_EQ(offMic->idText(), "ID: 891002");

  f.tap(*f.anchors(), 1);
  EXPECT_TRUE(f.entered.empty());
  bool alerted = false;
  // The alert is looked for in the window, not in the list's own view. If there were several, the
  // last one would decide the result.
  for (const auto& view : f.env.window->subviews()) {
    if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view)) {
      alerted = alert->titleLabel()->text() == AttentionAnchorViewController::kOffMicTitle;
    }
  }
  EXPECT_TRUE(alerted);
  BaseUIViewController::alertViewExist();

  f.tap(*f.anchors(), 0);
  ASSERT_EQ(f.entered.size(), 1u);
  EXPECT_EQ(f.entered[0].roomId, "23456");
  // The microphone user is the followed anchor's own id, while the room id comes from the same row
  // of the list.
  EXPECT_EQ(f.entered[0].micUser, std::optional<std::string>("891001"));
  bool recorded = false;
  for (const auto& record : platform::Analytics::shared().records()) {
    // The name is tested first, so at("label") is not asked of other events, which may lack that
    // attribute and would make it throw.
    recorded = recorded || (record.name == "enterRoom" && record.attributes.at("label") == "我的订阅");
  }
  EXPECT_TRUE(recorded);
}

TEST(Follows, CollectedRoomsLoadWhenTheirTabIsFirstChosenAndEnterWithoutAMicrophoneUser) {
  FollowsFixture f;
  f.open();
  // Counted before the tabs change, so that the return to the anchors can be shown to send nothing
  // new.
  const size_t anchorRequests = f.env.seen("/my/getfollowlist.do").size();
  f.selectTab(AttentionViewController::kRoomsTab);
  const auto rooms = f.screen->collectionRoomVC();
  ASSERT_TRUE(rooms);
  ASSERT_TRUE(f.env.waitFor([&] { return rooms->rowCount() == 4; }));
  f.env.settle();
  EXPECT_EQ(f.screen->shownList(), rooms);
  const auto cell = f.cellAt(*rooms, 0);
  EXPECT_FALSE(cell->showsOnlineMark());
  EXPECT_EQ(cell->idText().rfind("ID: ", 0), 0u);
  f.tap(*rooms, 0);
  ASSERT_EQ(f.entered.size(), 1u);
  // Compares the entered room with the id in the tapped row, so the test does not depend on which
  // rooms the service holds.
  EXPECT_EQ("ID: " + f.entered[0].roomId, cell->idText());
  EXPECT_FALSE(f.entered[0].micUser);

  // Back to the anchors: the same list, no new request.
  const auto anchors = f.anchors();
  f.selectTab(AttentionViewController::kAnchorsTab);
  EXPECT_EQ(f.screen->shownList(), anchors);
  EXPECT_EQ(f.env.seen("/my/getfollowlist.do").size(), anchorRequests);
}

// The list-changed notification follows both answers. The one that carries the removed id comes
// only if the answer names an id, and it comes second.
TEST(Follows, RemovingAFollowTakesTheRowAwayAndAnnouncesIt) {
  struct Case {
    std::string answeredId;  // empty: the answer names no id
    std::vector<std::string> notifications;
  };
  const std::vector<Case> cases = {
      {"891001", {UserSubscribedListChangedNotification, UserDeleteSubscribedNotification}},
      {"", {UserSubscribedListChangedNotification}},
  };
  for (const auto& c : cases) {
    FollowsFixture f;
    f.env.service.setHandler("/my/getfollowlist.do", [](const peers::HttpServicePeer::Seen&) {
      return anchorPage({{"891001", "23456"}, {"891002", "12345"}});
    });
    // The case is captured by value, so the handler does not refer to the loop's variable.
    f.env.service.setHandler("/my/cancelfollow.do", [c](const peers::HttpServicePeer::Seen&) {
      return peers::world::ok(c.answeredId.empty() ? nlohmann::ordered_json::object()
                                                   : nlohmann::ordered_json{{"kuvkuv_id", c.answeredId}});
    });
    f.open();
    // The log starts after open(), so notifications posted while the screen loads are not counted
    // as part of the removal.
    testsupport::NotificationLog log({UserSubscribedListChangedNotification, UserDeleteSubscribedNotification});
    EXPECT_EQ(f.anchors()->titleForDeleteConfirmationButton(*f.anchors()->smartRefreshTableView(), {0, 0}),
              std::optional<std::string>("取消关注"));
    f.remove(*f.anchors(), 0);
    ASSERT_TRUE(f.env.waitFor([&] { return f.anchors()->rowCount() == 1; }));
    EXPECT_EQ(f.env.seen("/my/cancelfollow.do").back().params.at("kuvkuv_id"), "891001");
    EXPECT_EQ(log.names(), c.notifications);
    if (!c.answeredId.empty()) {
      const auto removed = log.last(UserDeleteSubscribedNotification);
      // The cast on a pointer gives null for a wrong type instead of throwing, so a bad object
      // fails here and the next line's cast cannot throw.
      ASSERT_TRUE(std::any_cast<std::string>(&removed.object));
      EXPECT_EQ(std::any_cast<std::string>(removed.object), c.answeredId);
    }
    EXPECT_FALSE(f.anchors()->showsEmptyState());
  }
}

TEST(Follows, RemovingTheLastRowAsksForThePageAgainInsteadOfShowingTheEmptyState) {
  FollowsFixture f;
  f.env.service.setHandler("/room/getroomlist.do", [](const peers::HttpServicePeer::Seen&) {
    // The braces make an array of one object: the innermost pairs are its fields and the level
    // around them is the list.
    return peers::world::ok({{"list", {{{"room_id", "12345"}, {"room_name", "午夜音乐厅"}, {"room_face", ""}}}},
                             {"page", peers::world::pageInfo(1, 1)}});
  });
  f.open();
  f.selectTab(AttentionViewController::kRoomsTab);
  const auto rooms = f.screen->collectionRoomVC();
  ASSERT_TRUE(f.env.waitFor([&] { return rooms->rowCount() == 1; }));
  const size_t listRequests = f.env.seen("/room/getroomlist.do").size();
  f.remove(*rooms, 0);
  // The handler keeps answering with the same room, so the row count would not show that anything
  // was removed. One more list request than before is the sign that the page was asked for again.
  ASSERT_TRUE(f.env.waitFor([&] { return f.env.seen("/room/getroomlist.do").size() == listRequests + 1; }));
  EXPECT_EQ(f.env.seen("/room/cancelroom.do").back().params.at("room_id"), "12345");
  EXPECT_FALSE(rooms->showsEmptyState());
}

TEST(Follows, AFailedRemovalKeepsTheRowAndSaysSoForTwoSeconds) {
  FollowsFixture f;
  f.env.service.setHandler("/my/cancelfollow.do",
                           [](const peers::HttpServicePeer::Seen&) { return peers::world::refused(301, "busy"); });
  f.open();
  const size_t before = f.anchors()->rowCount();
  f.remove(*f.anchors(), 0);
  // Waits for a message and not just for the indicator, which may be there without text.
  ASSERT_TRUE(f.env.waitFor([&] { return f.anchors()->HUD() && !f.anchors()->HUD()->labelText().empty(); }));
  EXPECT_EQ(f.anchors()->HUD()->labelText(), FollowedListViewController::kRemoveFailed);
  EXPECT_EQ(f.anchors()->rowCount(), before);
  // The clock is moved 2.5 seconds, past the two for which the message stays.
  f.env.loop.advance(platform::seconds(2.5));
  f.env.settle();
  EXPECT_FALSE(f.anchors()->HUD());
}
