// How the room screen composes its room: panels left out when their maker is missing, the room's
// view model it publishes, and the room's requests sent once per room.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <vector>

#include "LiveRoomScreenFixture.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Switch.h"
#include "roomkit/RoomPanelMaker.h"
#include "roomkit/RoomViewModel.h"
#include "screens/QVSlideSwitchView.h"

namespace livetest {
namespace roomcomposition {

using S = QVLiveRoomViewController;

ResponsePtr listResponse(std::vector<std::any> values) {
  auto response = std::make_shared<ResponseItem>();
  response->returnDataArray = std::make_shared<std::vector<std::any>>(std::move(values));
  return response;
}

// ---- Missing makers -------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, APanelWhoseMakerIsMissingIsLeftOutAndTheRoomStillWorks) {
  const struct {
    const char* name;
    std::function<void(RoomPanelMaker&)> remove;
    bool boards;
    bool chatPanel;
    bool giftPanel;
  } cases[] = {
      {"no makers at all", [](RoomPanelMaker& m) { m = RoomPanelMaker{}; }, false, false, false},
      {"no chat boards", [](RoomPanelMaker& m) { m.chatBoard = {}; }, false, true, true},
      {"no input or gift panel",
       [](RoomPanelMaker& m) {
         m.chatPanel = {};
         m.giftPanel = {};
       },
       true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetRoomPanelsToPlaceholders();
    c.remove(RoomPanelMaker::shared());
    ASSERT_NO_THROW(enter());
    ASSERT_EQ(navigation->topViewController(), screen);
    EXPECT_NO_THROW({
      for (std::size_t tab = 0; tab < S::kTabCount; ++tab) screen->slideSwitchView()->setCurrentIndex(tab);
      screen->onClickedInputButton();
      screen->onClickedGiftButton();
      postSystemMessage(9, "你被踢出房间");
      screen->addNeedToPlayGiftWithPlayItem(PlayItem{1, "/gifts/1.png", 3, "", "甲"});
    });
    EXPECT_EQ(screen->publicChatWebViewController() != nullptr, c.boards);
    EXPECT_EQ(screen->privateChatWebViewController() != nullptr, c.boards);
    EXPECT_EQ(screen->chatViewController() != nullptr, c.chatPanel);
    EXPECT_EQ(screen->giftViewController() != nullptr, c.giftPanel);
    // The strip keeps its four tabs, empty pages where a panel is missing.
    ASSERT_TRUE(screen->slideSwitchView());
    EXPECT_TRUE(screen->slideSwitchView()->tabButton(S::kTabCount - 1));
    screen->onClickedShutdownButton();
    loop.runUntilIdle();
    EXPECT_NE(navigation->topViewController(), screen);
  }
}

// ---- View model -----------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, TheRoomsViewModelShowsItsRoomLoginFollowStateAudienceAndTab) {
  screenServices->loggedIn = true;
  auto unnamed = room("12345");
  unnamed->roomName.reset();
  enter("12345", unnamed);
  const auto model = screen->roomContext()->viewModel;
  ASSERT_TRUE(model);
  ASSERT_TRUE(model->room.get());
  EXPECT_EQ(model->room.get()->roomId, "12345");
  EXPECT_TRUE(model->loggedIn.get());
  EXPECT_EQ(model->selectedTab.get(), RoomTab::kPublicBoard);
  // The follow state is asked on entry.
  EXPECT_EQ(model->followState.get(), RoomFollowState::kBusy);

  std::vector<RoomFollowState> follows;
  const auto followToken = model->followState.observe([&](RoomFollowState s) { follows.push_back(s); });
  std::vector<std::string> names;
  const auto roomToken = model->room.observe(
      [&](const std::shared_ptr<const QVRoomItem>& r) { names.push_back(r ? r->roomName.value_or("-") : "none"); });

  screenServices->last("search")->ok(roomsResponse({room("12345", "真名")}));
  screenServices->last("followState")->ok(listResponse({std::string("0")}));
  screen->onClickedRoomFollowButton();
  screenServices->requests.back().ok(std::make_shared<ResponseItem>());
  EXPECT_EQ(follows, (std::vector{RoomFollowState::kNotFollowed, RoomFollowState::kBusy, RoomFollowState::kFollowed}));

  screen->receiveUserListChangedWithCount(7);
  EXPECT_EQ(model->audienceCount.get(), 7);
  screen->slideSwitchView()->setCurrentIndex(2);
  EXPECT_EQ(model->selectedTab.get(), RoomTab::kAudience);

  // Another room in place: the same model tells the new record.
  screen->loadingPushNotificationRoomItem(room("23456", "新房间"));
  EXPECT_EQ(names, (std::vector<std::string>{"真名", "新房间"}));
  EXPECT_EQ(model->room.get()->roomId, "23456");
}

TEST_F(LiveRoomScreenTest, TheRoomsViewModelTellsAGuestWhoLogsIn) {
  enter();
  const auto model = screen->roomContext()->viewModel;
  EXPECT_FALSE(model->loggedIn.get());
  screenServices->loggedIn = true;
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  EXPECT_TRUE(model->loggedIn.get());
}

// ---- Requests ---------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, TheRoomsRequestsGoOutOncePerRoomAndNotAgainWhenTheViewsAreRebuilt) {
  screenServices->loggedIn = true;
  const auto counts = [&] {
    return std::vector<size_t>{screenServices->casRequests.size(), screenServices->countOf("roomInfo"),
                               screenServices->countOf("followState"), screenServices->countOf("search")};
  };
  // The room is entered as soon as the screen has it, before its views are built.
  auto unnamed = room("12345");
  unnamed->roomName.reset();
  screen = QVLiveRoomViewController::make(unnamed, std::nullopt, manager, screenServices);
  EXPECT_FALSE(screen->isViewLoaded());
  EXPECT_EQ(counts(), (std::vector<size_t>{1, 1, 1, 1}));
  EXPECT_EQ(screenServices->casRequests.back(), "12345");
  // The views then show the waiting overlay and the busy follow button.
  navigation->customPushViewController(screen, false);
  loop.runUntilIdle();
  EXPECT_EQ(counts(), (std::vector<size_t>{1, 1, 1, 1}));
  EXPECT_TRUE(screen->view()->viewWithTag(static_cast<int>(S::kShutdownViewTag)));
  ASSERT_TRUE(screen->followRoomIndicatorView());
  EXPECT_TRUE(screen->followRoomIndicatorView()->isAnimating());

  // A memory warning while another screen covers the room, then back: the same room goes on.
  ASSERT_TRUE(rebuildViewsAfterAMemoryWarning());
  EXPECT_EQ(counts(), (std::vector<size_t>{1, 1, 1, 1}));

  // Another room in place is entered at once.
  screen->loadingPushNotificationRoomItem(room("23456"));
  EXPECT_EQ(counts(), (std::vector<size_t>{2, 2, 2, 1}));
  EXPECT_EQ(screenServices->casRequests.back(), "23456");
}

}  // namespace roomcomposition
}  // namespace livetest
