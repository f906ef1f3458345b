#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "LiveRoomDoubles.h"
#include "RoomPanelPlaceholders.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/Analytics.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"

namespace livetest {

// The labels of the analytics events recorded under `name`, in order.
inline std::vector<std::string> eventLabels(const std::string& name) {
  std::vector<std::string> labels;
  for (const auto& record : platform::Analytics::shared().records()) {
    if (record.kind != platform::Analytics::Record::Kind::Event || record.name != name) continue;
    const auto it = record.attributes.find("label");
    labels.push_back(it == record.attributes.end() ? std::string() : it->second);
  }
  return labels;
}

// The room screen's services for unit tests: requests kept until the test answers them, a
// settable network, login and clock, and the usage-log records.
class FakeScreenServices : public LiveRoomScreenServices {
 public:
  struct Request {
    std::string kind;  // "search", "roomInfo", "followState", "follow", "unfollow"
    std::string key;
    ResponseHandler ok;
    ResponseHandler fail;
    Target target;
  };
  struct LogRecord {
    int32_t code;
    LogValues values;
    [[nodiscard]] std::optional<std::string> value(size_t i) const {
      return i < values.size() ? values[i] : std::nullopt;
    }
  };

  void searchRoom(const std::string& k, Target t, ResponseHandler ok, ResponseHandler fail) override {
    requests.push_back({"search", k, std::move(ok), std::move(fail), std::move(t)});
  }
  void roomInfo(const std::string& k, Target t, ResponseHandler ok, ResponseHandler fail) override {
    requests.push_back({"roomInfo", k, std::move(ok), std::move(fail), std::move(t)});
  }
  void followRoomState(const std::string& k, Target t, ResponseHandler ok, ResponseHandler fail) override {
    requests.push_back({"followState", k, std::move(ok), std::move(fail), std::move(t)});
  }
  void followRoom(const std::string& k, Target t, ResponseHandler ok, ResponseHandler fail) override {
    requests.push_back({"follow", k, std::move(ok), std::move(fail), std::move(t)});
  }
  void unfollowRoom(const std::string& k, Target t, ResponseHandler ok, ResponseHandler fail) override {
    requests.push_back({"unfollow", k, std::move(ok), std::move(fail), std::move(t)});
  }
  void cancelRequests(const std::shared_ptr<void>& /*target*/) override { ++cancels; }
  void requestCasAddr(const std::string& roomId) override { casRequests.push_back(roomId); }
  void sendPackageGiftInfoRequest() override {}
  int reachabilityStatus() override { return networkKind; }
  bool checkNetIsEnable() override { return networkKind != kNone; }
  bool isLogin() override { return loggedIn; }
  std::string currentUserId() override { return userId; }
  std::shared_ptr<const UserItem> currentUser() override {
    auto copy = std::make_shared<UserItem>(user);
    copy->userID = userId;
    return copy;
  }
  void logRoomLive(int32_t code, const LogValues& values) override { logs.push_back({code, values}); }
  int64_t nowMs() override { return now; }
  void selectGiftItemWithGiftId(const std::string& id, GiftCompletion completed) override {
    giftLookups.emplace_back(id, std::move(completed));
  }
  std::optional<GiftItem> getGiftItemWithGiftId(const std::string& id) override;
  void selectSuperGiftList(GiftListCompletion completed) override { completed(superGifts); }
  std::optional<std::string> giftResourcePath(const GiftItem& gift) override;
  void downloadGiftResource(const GiftItem& gift) override {
    resourceDownloads.push_back(gift.gift_baseGoodId.value_or(""));
  }
  std::optional<std::string> imageCachePath(const std::string& url) override { return "/cache/" + url; }
  bool imageIsCached(const std::string& url) override { return cachedImages.count(url) != 0; }
  void downloadImage(const std::string& url, const void* /*owner*/) override { imageDownloads.push_back(url); }
  // Answers every gift look-up made so far from `catalogue`, in order.
  void answerGiftLookups();

  [[nodiscard]] size_t countOf(const std::string& kind) const;
  // The last request of that kind (fails the test when there is none).
  [[nodiscard]] const Request* last(const std::string& kind) const;

  std::vector<Request> requests;
  std::vector<std::string> casRequests;
  std::vector<LogRecord> logs;
  std::map<std::string, GiftItem> catalogue;
  std::vector<GiftItem> superGifts;
  std::set<std::string> superGiftFiles;  // base goods ids whose animation file is there
  std::set<std::string> cachedImages;
  std::vector<std::pair<std::string, GiftCompletion>> giftLookups;
  std::vector<std::string> resourceDownloads;
  std::vector<std::string> imageDownloads;
  int cancels = 0;
  int networkKind = kWifi;
  bool loggedIn = false;
  std::string userId = "10001";
  UserItem user;  // grades and the recharge page of the current user
  int64_t now = 1'700'000'000'000;

  // Package gifts.
  std::optional<GiftItem> getPackageGiftItemWithID(const std::string& id) override { return find(packageGifts, id); }
  std::optional<std::string> getGiftIconPathWithItemID(const std::string& id) override {
    return find(packageIcons, id);
  }
  std::optional<std::string> getGiftToastTipsWithItemID(const std::string& id) override {
    return find(packageTips, id);
  }
  template <class T>
  static std::optional<T> find(const std::map<std::string, T>& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : std::optional<T>(it->second);
  }
  std::optional<std::string> requestSongGiftId() override { return songGiftId; }
  std::optional<std::string> songGiftId;
  std::map<std::string, GiftItem> packageGifts;
  std::map<std::string, std::string> packageIcons;
  std::map<std::string, std::string> packageTips;
};

// A response whose list holds these rooms.
ResponsePtr roomsResponse(const std::vector<std::shared_ptr<QVRoomItem>>& rooms);

// The room screen on a live manager over fake sessions and engines, pushed on a root stack in a
// key window, on the virtual clock, with placeholder panels.
class LiveRoomScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the screen for `id` and pushes it (its view loads, appears).
  std::shared_ptr<QVLiveRoomViewController> enter(const std::string& id = "12345",
                                                  std::shared_ptr<QVRoomItem> item = nullptr);
  // The visible CommandAlertViews of the key window, oldest first.
  [[nodiscard]] std::vector<std::shared_ptr<CommandAlertView>> alerts() const;
  [[nodiscard]] std::shared_ptr<CommandAlertView> alertWithTag(int tag) const;
  // Presses a button of the alert and lets its hide run.
  void press(const std::shared_ptr<CommandAlertView>& alert, int64_t index);
  void postSystemMessage(int type, const std::string& text, int manager = 0);
  // A gift event as the live manager posts it ("张三" gives to "880001"), its catalogue look-ups
  // answered.
  void postGift(const std::string& giftId, int count, const std::string& sender);
  // A package-gift event as the live manager re-posts it ("张三" of equipment 3 gives to "主播" of 9).
  static void postPackageGift(const char* notification, const std::string& sender, const std::string& receiver,
                              int count, const std::string& giftId = "7001");
  // Another screen covers the room, a memory warning drops its views, and coming back builds
  // them anew; false when the views were not dropped or not built again.
  [[nodiscard]] bool rebuildViewsAfterAMemoryWarning();

  [[nodiscard]] std::shared_ptr<PlaceholderChatBoard> publicBoard() const;
  [[nodiscard]] std::shared_ptr<PlaceholderChatBoard> privateBoard() const;
  [[nodiscard]] std::shared_ptr<PlaceholderChatViewController> chatPanel() const;

  platform::TestMainLoop loop;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::shared_ptr<QVLiveManager> manager = QVLiveManager::make(services);
  std::shared_ptr<FakeScreenServices> screenServices = std::make_shared<FakeScreenServices>();
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<QVNavigationController> navigation;
  std::shared_ptr<QVLiveRoomViewController> screen;
};

}  // namespace livetest
