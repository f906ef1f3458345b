/*
 * Sets up what a room chat panel touches, so that a test can build one, tap it and look at the
 * result. RoomChatTestEnvironment resets the process-wide singletons, points the network
 * configuration at its own HTTP peer and hangs a FakeRoomMembers on the context that panels are
 * made with. A panel reads the room through that context; a test sets the fake's fields directly
 * for a silent change, or goes through setUsers and setReceiverLists to have observers told.
 * Because the singletons are shared by the process, two environments must not be alive at once.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/NetConfiguration.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "peers/HttpServicePeer.h"
#include "platform/Analytics.h"
#include "platform/AppFolders.h"
#include "platform/Reachability.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Window.h"
#include "roomkit/RoomContext.h"
#include "roomkit/RoomMembers.h"
#include "screens/ScreenHooks.h"
#include "support/TestSupport.h"

// The room as the panels see it, scripted by a test: its users, its microphones, and the answers
// of the manager actions; it records what the panels asked for.
class FakeRoomMembers : public RoomMembers {
 public:
  std::string roomId = "10001";
  std::string roomName = "测试房间";
  std::string roomUrl;
  std::optional<UserList> users = UserList{};
  std::optional<std::string> currentMic, leftMic, rightMic;
  int32_t micIndex = 0;
  bool grantForbid = true;
  bool grantKick = true;
  // One entry per manager action in call order, such as forbid(1001,1); a refused action is
  // recorded too, since the grant flags decide only the return value.
  std::vector<std::string> calls;
  std::vector<UserItem> updatedMicUsers;

  [[nodiscard]] std::string currentRoomID() const override { return roomId; }
  [[nodiscard]] std::string currentRoomName() const override { return roomName; }
  [[nodiscard]] std::string currentRoomUrlString() const override { return roomUrl; }
  [[nodiscard]] std::optional<UserList> usersList() const override { return users; }
  // Never returns null: an id missing from the list gets a placeholder whose name is the id, which
  // is why a test with no users still sees 1001 named 1001. Each miss builds a new object, so
  // pointers must not be compared between calls.
  [[nodiscard]] UserPtr userWithId(const std::string& userId) const override {
    if (users) {
      for (const auto& u : *users) {
        if (u->userID == userId) return u;
      }
    }
    auto placeholder = std::make_shared<UserItem>();
    placeholder->userID = userId;
    placeholder->userName = userId;
    return placeholder;
  }
  platform::ObserverToken observeUsersList(std::function<void()> changed) override {
    const auto id = nextObserver_++;
    observers_->emplace(id, std::move(changed));
    // The token's callback holds the map weakly, so running it after this fake is destroyed does
    // nothing instead of touching a dead map.
    return platform::ObserverToken([weak = std::weak_ptr(observers_), id] {
      if (auto o = weak.lock()) o->erase(id);
    });
  }
  [[nodiscard]] std::optional<std::string> currentMicUserID() const override { return currentMic; }
  [[nodiscard]] std::optional<std::string> leftMicUserID() const override { return leftMic; }
  [[nodiscard]] std::optional<std::string> rightMicUserID() const override { return rightMic; }
  [[nodiscard]] int32_t currentMicIndex() const override { return micIndex; }
  void updateMicUserItem(const UserItem& user) override { updatedMicUsers.push_back(user); }
  bool controlUserSendTextWithUserId(const std::string& userId, bool isEnable) override {
    calls.push_back("forbid(" + userId + "," + (isEnable ? "1" : "0") + ")");
    return grantForbid;
  }
  bool kickUserOutRoomWithUserId(const std::string& userId, const std::string& opReason) override {
    calls.push_back("kick(" + userId + "," + opReason + ")");
    return grantKick;
  }
  void setAllPlayerAudioEnable(bool on) override { calls.push_back(std::string("audio(") + (on ? "1" : "0") + ")"); }

  // The receiver lists the chat input reads, and their change.
  UserList chatList;
  UserList privateChatList;
  [[nodiscard]] UserList chatPanelUserList() const override { return chatList; }
  [[nodiscard]] UserList privateChatPanelUserList() const override { return privateChatList; }
  platform::ObserverToken observeContactUserList(const std::function<void()>& changed) override {
    const auto id = nextObserver_++;
    contactObservers_->emplace(id, changed);
    return platform::ObserverToken([weak = std::weak_ptr(contactObservers_), id] {
      if (auto o = weak.lock()) o->erase(id);
    });
  }
  // Both lists are replaced before the first callback runs, so an observer that reads both sees a
  // matching pair.
  void setReceiverLists(UserList open, UserList privateList) {
    chatList = std::move(open);
    privateChatList = std::move(privateList);
    const auto copy = *contactObservers_;
    for (const auto& [id, fn] : copy) fn();
  }

  // The room's list changes to `list`; every observer hears it.
  void setUsers(UserList list) {
    users = std::move(list);
    // Callbacks run over a copy because one may add or drop observers, which could invalidate an
    // iterator into the live map. An observer removed during the round may therefore still be
    // called in it.
    const auto copy = *observers_;
    for (const auto& [id, fn] : copy) fn();
  }

 private:
  std::shared_ptr<std::map<int, std::function<void()>>> observers_ =
      std::make_shared<std::map<int, std::function<void()>>>();
  std::shared_ptr<std::map<int, std::function<void()>>> contactObservers_ =
      std::make_shared<std::map<int, std::function<void()>>>();
  // One counter serves both maps, so an id is not shared even between the two kinds of observer.
  int nextObserver_ = 0;
};

// A room user record.
inline std::shared_ptr<const UserItem> roomUser(const std::string& id, int32_t rule = 0, bool canChat = true,
                                                const std::function<void(UserItem&)>& more = {}) {
  auto user = std::make_shared<UserItem>();
  user->userID = id;
  user->userName = "用户" + id;
  user->rule = rule;
  user->setCanSendTextMessage(canChat);
  // Runs last, so it can override any field set above, including the name and the right to chat.
  if (more) more(*user);
  return user;
}

// A fresh kit in a sandbox of its own on the virtual clock, the data service pointed at
// `service`, a key window of 320 x 568 points, a guest user (tests log in with logIn()).
struct RoomChatTestEnvironment {
  testsupport::TempDir dir;
  platform::TestMainLoop loop;
  peers::HttpServicePeer service;
  std::shared_ptr<FakeRoomMembers> members = std::make_shared<FakeRoomMembers>();
  std::shared_ptr<platform::ui::Window> window;
  RoomContextPtr context;

  RoomChatTestEnvironment() {
    platform::AppFolders::setSandboxRoot(dir.path());
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::AnimationLog::shared().clear();
    platform::Analytics::shared().clear();
    ScreenHooks::reset();
    NetConfiguration::setDefaultBaseUrl(service.baseUrl());
    // This is a copy, so the new URL counts only once setConfigItem hands it back.
    auto config = NetConfiguration::sharedNetConfig().configItem();
    config.base_url = service.baseUrl();
    NetConfiguration::sharedNetConfig().setConfigItem(config);
    platform::Reachability::setSource(
        [](platform::Reachability::Kind) { return platform::NetworkStatus::ReachableViaWiFi; });
    UserManager::shareUserManager().setIsLogin(false);
    // A guest already carries this id, the same one logIn defaults to, so only the login flag
    // tells the two apart.
    UserManager::shareUserManager().userItem()->userID = "20000001";
    window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, 320, 568});
    window->makeKeyAndVisible();
    auto ctx = std::make_shared<RoomContext>();
    // The context shares this fake rather than copying it, so a later change to env.members is
    // what panels read next.
    ctx->members = members;
    context = ctx;
  }
  ~RoomChatTestEnvironment() {
    // This body runs before the members are destroyed, so the window and context still exist while
    // the shared objects are reset.
    platform::Reachability::setSource(nullptr);
    UserManager::shareUserManager().setIsLogin(false);
    ScreenHooks::reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
  }

  void logIn(const std::string& ownId = "20000001") {
    UserManager::shareUserManager().setIsLogin(true);
    UserManager::shareUserManager().userItem()->userID = ownId;
  }
  // The events the analytics client recorded under `name`, by label.
  std::vector<std::string> eventLabels(const std::string& name) const {
    std::vector<std::string> labels;
    for (const auto& r : platform::Analytics::shared().records()) {
      if (r.name == name) labels.push_back(r.attributes.count("label") ? r.attributes.at("label") : "");
    }
    return labels;
  }
};

// The texts of every label under `view` (a bubble's, an alert's).
inline void collectLabelTexts(const std::shared_ptr<platform::ui::View>& view, std::vector<std::string>& out) {
  if (!view) return;
  // A parent's text goes in before those of its subviews, and siblings keep their order;
  // bubbleText relies on this when it takes the first.
  if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(view)) out.push_back(label->text());
  for (const auto& sub : view->subviews()) collectLabelTexts(sub, out);
}
// The text of the screen's bubble shown now; empty when none.
template <class Screen>
std::string bubbleText(const Screen& screen) {
  std::vector<std::string> texts;
  collectLabelTexts(screen.textAlertView(), texts);
  return texts.empty() ? std::string() : texts.front();
}
