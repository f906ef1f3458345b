/*
 * Takes a push payload from delivery to its effect. A delivered payload clears the badge and goes
 * on only if the application is not active; an opened one joins at dealOpenedNotification, which
 * picks the action and then sends the visit report. A room push either switches the room screen
 * already on the root stack or pushes a new one, and waits once if the first init answer is not
 * there yet. Registration is a chain in which each step is started by the system's answer to the
 * one before: settings, then device token, then the token's report.
 */
#include "shell/push/RemoteNotifications.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "dataservice/DeviceTokenReport.h"
#include "dataservice/PushVisitedItem.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/SystemRequests.h"
#include "dataservice/TokenManager.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "platform/ui/Application.h"
#include "roomkit/RoomRouter.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "shell/messages/NoticeRules.h"
#include "shell/push/ShellAppHooks.h"

namespace ui = platform::ui;

namespace {

// What an opened notification does ("actionId").
constexpr char kOpensWebPage[] = "1";
constexpr char kEntersRoom[] = "2";
constexpr char kOpensBrowser[] = "4";

// A missing key and a value that is not a string both give "", so an "actionId" sent as the number
// 2 instead of "2" matches no action.
std::string textOf(const nlohmann::ordered_json& dict, const char* key) {
  const auto it = dict.find(key);
  if (it == dict.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

// The application's part of a payload ("aps" → "kuvkuv"), or none.
const nlohmann::ordered_json* applicationData(const nlohmann::ordered_json& payload) {
  if (!payload.is_object()) return nullptr;
  const auto aps = payload.find("aps");
  if (aps == payload.end() || !aps->is_object()) return nullptr;
  const auto data = aps->find("kuvkuv");
  if (data == aps->end() || !data->is_object()) return nullptr;
  // Points into the caller's payload, so it is valid only while that payload lives unchanged.
  return &*data;
}

// The empty check is needed because all_of answers true for an empty text. The character is taken
// as unsigned because isdigit is undefined for negative values.
bool isRoomId(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

// The constructor is private, so make_shared cannot reach it. The object must be owned by a
// shared_ptr because the visit report and the delayed room entry use weak_from_this() and
// shared_from_this().
std::shared_ptr<RemoteNotifications> RemoteNotifications::make(std::function<bool()> isInitialized) {
  return std::shared_ptr<RemoteNotifications>(new RemoteNotifications(std::move(isInitialized)));
}

void RemoteNotifications::registerRemoteNotification() {
  ui::Application::shared().registerUserNotificationSettings(
      {ui::UserNotificationTypeBadge | ui::UserNotificationTypeSound | ui::UserNotificationTypeAlert});
}

void RemoteNotifications::didRegisterUserNotificationSettings() {
  ui::Application::shared().registerForRemoteNotifications();
}

void RemoteNotifications::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) {
  auto& tokens = TokenManager::shareTokenManager();
  // A token that does not differ from the one TokenManager holds ends here, with nothing saved or
  // reported.
  if (!tokens.deviceTokenDiffersFrom(token)) return;
  tokens.setDeviceTokenValue(token);
  sendDeviceTokenReport(tokens.deviceTokenReport("0"));
}

void RemoteNotifications::didReceiveRemoteNotification(const nlohmann::ordered_json& payload) {
  // Cleared before the payload is looked at, so the badge goes to 0 even for a payload without
  // application data.
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  dealRemoteNotification(payload);
}

void RemoteNotifications::dealRemoteNotification(const nlohmann::ordered_json& payload) {
  KUV_ASSERT_MAIN_THREAD();
  if (!applicationData(payload)) return;
  // Arrived while the user was using the application: nothing is shown or reported.
  if (ui::Application::shared().applicationState() == ui::ApplicationState::Active) return;
  dealOpenedNotification(payload);
}

void RemoteNotifications::dealOpenedNotification(const nlohmann::ordered_json& payload) {
  KUV_ASSERT_MAIN_THREAD();
  const auto* data = applicationData(payload);
  if (!data) return;
  // For example, "actionId" "2" with "params" "1001" and "act_id" "7" calls
  // enterRoomWithRoomId("1001", "7"). An unknown action does nothing here but still reaches the
  // report below.
  const std::string action = textOf(*data, "actionId");
  const std::string params = textOf(*data, "params");
  const std::string activity = textOf(*data, "act_id");
  if (action == kOpensWebPage) {
    enterWebWithUrl(params, activity);
  } else if (action == kEntersRoom) {
    enterRoomWithRoomId(params, activity);
    platform::Analytics::shared().event("pushClick", {{"label", "房间"}});
  } else if (action == kOpensBrowser) {
    if (NoticeRules::isWebAddress(params)) ui::Application::shared().openURL(params);
  }
  // Every opened notification is reported, whatever it did; the answers are not read.
  SystemRequests::sendPushVisitedRequestWithItem(
      PushVisitedItem::pushVisitedItemWithDictionary(*data), weak_from_this(), [](const ResponsePtr&) {},
      [](const ResponsePtr&) {});
}

void RemoteNotifications::enterWebWithUrl(const std::string& url, const std::string& /*actionId*/) {
  // Only web addresses: the page sends the login cookies to the service's own hosts only.
  if (!NoticeRules::isWebAddress(url)) return;
  const auto navigation = ScreenHooks::rootNavigationController();
  if (!navigation) return;
  // When the router has no screen for the address, nothing is pushed.
  if (auto page = RoomRouter::shared().screenFor(WebPageRoute{url})) navigation->customPushViewController(page, false);
}

void RemoteNotifications::enterRoomWithRoomId(const std::string& roomId, const std::string& actionId) {
  KUV_ASSERT_MAIN_THREAD();
  if (!isRoomId(roomId)) {
    if (!roomId.empty()) platform::Log::warn("push: not a room id, nothing entered");
    return;
  }
  // A missing isInitialized_ function counts as not initialized, here and in enterLiveRoom.
  if (!isInitialized_ || !isInitialized_()) {
    // One more try once the first init answer may be there; each push its own try.
    static uint64_t tries = 0;
    // Copies both texts, since the references passed in may be gone when the delay ends.
    const DeferredEntry entry{roomId, actionId};
    platform::RunLoop::main().performAfterDelay(shared_from_this(), "enterLiveRoom:" + std::to_string(++tries),
                                                platform::seconds(kDeferredEntrySeconds),
                                                [entry](RemoteNotifications& self) { self.enterLiveRoom(entry); });
    return;
  }
  const auto navigation = ScreenHooks::rootNavigationController();
  if (!navigation) return;
  auto room = std::make_shared<QVRoomItem>();
  room->roomId = roomId;
  const auto& hooks = ShellAppHooks::shared();
  // A copy taken before any pop, so the index found and the size below keep describing the same
  // stack.
  const auto stack = navigation->viewControllers();
  // Stays -1 when the hook is missing or no screen matches; otherwise it is the match nearest the
  // root.
  std::ptrdiff_t found = -1;
  if (hooks.isRoomScreen) {
    for (size_t i = 0; i < stack.size(); ++i) {
      if (stack[i] && hooks.isRoomScreen(*stack[i])) {
        found = static_cast<std::ptrdiff_t>(i);
        break;
      }
    }
  }
  // Index 0 is the root screen, so a match there is treated like no match and a new room screen is
  // pushed.
  if (found >= 1 && hooks.switchRoom) {
    // The screens above the room screen go, one level at a time; the room switches in place.
    const auto above = static_cast<std::ptrdiff_t>(stack.size()) - 1 - found;
    // With five screens and the room at index 2, above is 5 - 1 - 2 = 2, so two pops leave the
    // room screen on top.
    for (std::ptrdiff_t i = 0; i < above; ++i) navigation->customPopViewControllerWithLevel(1, false);
    hooks.switchRoom(*stack[static_cast<size_t>(found)], room);
  } else {
    if (auto screen = ScreenHooks::makeLiveRoomScreen(room, std::nullopt)) {
      navigation->customPushViewController(screen, true);
    }
  }
  // Reached after both branches; a deferred push gets here only through its retry.
  auto& analytics = platform::Analytics::shared();
  analytics.event("enterRoom", {{"label", "上麦通知(Push)"}});
  analytics.event("pushClick", {{"房间", actionId}});
}

void RemoteNotifications::enterLiveRoom(const DeferredEntry& entry) {
  // Still no init answer: the push is dropped. There is exactly one retry.
  if (!isInitialized_ || !isInitialized_()) return;
  enterRoomWithRoomId(entry.roomId, entry.actionId);
}
