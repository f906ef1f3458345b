/*
 * Runs the room screen in a window of its own, with its services replaced by fakes that the test
 * answers by hand. SetUp clears the process-wide interface state and builds window and navigation;
 * enter() then makes the screen and pushes it, and must come before the panel accessors and the
 * view rebuild, which use that screen. From there a test drives the room from outside, by posting
 * the notifications it listens to or pressing alert buttons. Requests stay recorded and gift
 * lookups stay queued until the test answers them, which lets it look at the state in between.
 */
#include "LiveRoomScreenFixture.h"

#include <algorithm>

#include "RoomActivityPlaceholders.h"
#include "dataservice/ResponseItem.h"
#include "liveroom/LiveRoomNotifications.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "screens/ScreenHooks.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentGoodsItem.h"

namespace ui = platform::ui;

namespace livetest {

size_t FakeScreenServices::countOf(const std::string& kind) const {
  return static_cast<size_t>(
      std::count_if(requests.begin(), requests.end(), [&](const Request& r) { return r.kind == kind; }));
}

// Searches from the newest request backwards, so a repeated kind gives the latest one. The pointer
// leads into the recorded list, so use it before more requests are added. When nothing matches,
// the failure is recorded without stopping the test and null comes back.
const FakeScreenServices::Request* FakeScreenServices::last(const std::string& kind) const {
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (it->kind == kind) return &*it;
  }
  ADD_FAILURE() << "no request " << kind;
  return nullptr;
}

std::optional<GiftItem> FakeScreenServices::getGiftItemWithGiftId(const std::string& id) {
  const auto it = catalogue.find(id);
  if (it == catalogue.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeScreenServices::giftResourcePath(const GiftItem& gift) {
  const std::string id = gift.gift_baseGoodId.value_or("");
  if (superGiftFiles.count(id) == 0) return std::nullopt;
  return "/gifts/" + id + ".gif";
}

void FakeScreenServices::answerGiftLookups() {
  // The queue is emptied before any answer is given: a callback that asks for another gift then
  // adds to a fresh list, not to the one being walked, and waits for the next call. An id missing
  // from the catalogue is answered with nullopt.
  auto lookups = std::move(giftLookups);
  giftLookups.clear();
  for (auto& [id, completed] : lookups) completed(getGiftItemWithGiftId(id));
}

ResponsePtr roomsResponse(const std::vector<std::shared_ptr<QVRoomItem>>& rooms) {
  auto response = std::make_shared<ResponseItem>();
  response->returnDataArray = std::make_shared<std::vector<std::any>>();
  // Each element is held in std::any as shared_ptr<QVRoomItem>, and a reader has to cast to
  // exactly that type. No rooms gives an empty array, not a null one.
  for (const auto& room : rooms) response->returnDataArray->emplace_back(room);
  return response;
}

// The shared state is reset before anything is built, because it outlives a single test. The hooks
// get the navigation controller only after their own reset, which would otherwise wipe it.
void LiveRoomScreenTest::SetUp() {
  ui::Application::shared().reset();
  ui::Screen::main().reset();
  ui::TouchInput::shared().reset();
  ui::AnimationLog::shared().clear();
  platform::Analytics::shared().clear();
  ScreenHooks::reset();
  resetRoomPanelsToPlaceholders();
  resetRoomActivitiesToPlaceholders();
  window = std::make_shared<ui::Window>();
  // Needed for alerts(), which looks only in the key window.
  window->makeKeyAndVisible();
  navigation = QVNavigationController::withRootViewController(std::make_shared<ui::ViewController>());
  window->setRootViewController(navigation);
  ScreenHooks::setRootNavigationController(navigation);
  loop.runUntilIdle();
}

// The fixture lets go of screen, navigation and window first, so that whatever they do on
// destruction still meets the shared objects before these are reset.
void LiveRoomScreenTest::TearDown() {
  screen.reset();
  navigation.reset();
  window.reset();
  ScreenHooks::reset();
  ui::TouchInput::shared().reset();
  ui::Application::shared().reset();
  ui::Screen::main().reset();
}

// A given item wins and the id is then unused. Making the screen already sends the room's
// requests, so logins and other fake answers must be set up before this call. The loop is drained
// so that the views are in place on return.
std::shared_ptr<QVLiveRoomViewController> LiveRoomScreenTest::enter(const std::string& id,
                                                                    std::shared_ptr<QVRoomItem> item) {
  if (!item) item = room(id);
  screen = QVLiveRoomViewController::make(item, std::nullopt, manager, screenServices);
  navigation->customPushViewController(screen, false);
  loop.runUntilIdle();
  return screen;
}

std::vector<std::shared_ptr<CommandAlertView>> LiveRoomScreenTest::alerts() const {
  std::vector<std::shared_ptr<CommandAlertView>> found;
  const auto key = ui::Application::shared().keyWindow();
  if (!key) return found;
  for (const auto& view : key->subviews()) {
    // Only direct subviews of the key window count, and an alert that is still attached but no
    // longer visible is left out.
    if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view); alert && alert->isVisible()) {
      found.push_back(alert);
    }
  }
  return found;
}

std::shared_ptr<CommandAlertView> LiveRoomScreenTest::alertWithTag(int tag) const {
  for (const auto& alert : alerts()) {
    if (alert->tag() == tag) return alert;
  }
  return nullptr;
}

void LiveRoomScreenTest::press(const std::shared_ptr<CommandAlertView>& alert, int64_t index) {
  // A null alert, as alertWithTag() returns when none matches, ends only this helper; the calling
  // test goes on. An index that is neither left nor right presses the middle button.
  ASSERT_TRUE(alert);
  const auto button = index == CommandAlertView::kLeftButtonIndex    ? alert->leftButton()
                      : index == CommandAlertView::kRightButtonIndex ? alert->rightButton()
                                                                     : alert->middleButton();
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  loop.advance(platform::seconds(1));
}

void LiveRoomScreenTest::postSystemMessage(int type, const std::string& text, int managerType) {
  platform::UserInfo dict{{kNewSystemMsgIDNotificationTypeKey, type}, {kSystemMsgIDNotificationMsgKey, text}};
  // Zero leaves the key out altogether, so the receiver meets a message without a manager type,
  // not one whose type is 0.
  if (managerType != 0) dict[kManagerSystemMsgIDNotificationTypeKey] = managerType;
  platform::NotificationCenter::defaultCenter().post(
      platform::Notification{QVLiveGotSystemMessageNotificationName, nullptr, dict, {}});
}

void LiveRoomScreenTest::postGift(const std::string& giftId, int count, const std::string& sender) {
  // All values travel as std::string, the count too: 3 is sent as "3". The literals are wrapped
  // because a std::any holding a char pointer fails a cast to std::string.
  platform::UserInfo dict{{PRESENT_INROOM_SRCUSER_ID_KEY, sender},
                          {PRESENT_INROOM_SRCUSER_NAME_KEY, std::string("张三")},
                          {PRESENT_INROOM_DSTUSER_ID_KEY, std::string("880001")},
                          {PRESENT_INROOM_GIFT_ID_KEY, giftId},
                          {PRESENT_INROOM_GIFT_NUMBER_KEY, std::to_string(count)}};
  platform::NotificationCenter::defaultCenter().post(
      platform::Notification{QVLivePresentGoodsNotificationName, nullptr, dict, {}});
  // Answers the gift lookups queued by now, including any left from before this post.
  screenServices->answerGiftLookups();
}

// Unlike postGift(), this sends one typed object in place of separate strings. Sender and receiver
// get different equip states, 3 and 9, so a mix-up of the two shows.
void LiveRoomScreenTest::postPackageGift(const char* notification, const std::string& sender,
                                         const std::string& receiver, int count, const std::string& giftId) {
  auto event = std::make_shared<PresentGoodsItem>();
  event->srcUserItem = std::make_shared<UserItem>();
  event->srcUserItem->userID = sender;
  event->srcUserItem->userName = "张三";
  event->srcUserItem->userEquipState = 3;
  event->dstUserItem = std::make_shared<UserItem>();
  event->dstUserItem->userID = receiver;
  event->dstUserItem->userName = "主播";
  event->dstUserItem->userEquipState = 9;
  event->baseGoodId = giftId;
  event->goodNumber = count;
  // The conversion to a pointer to const matters: std::any keeps the exact type, and a cast to it
  // would fail on a pointer to non-const.
  platform::NotificationCenter::defaultCenter().post(
      notification, nullptr, {{kPresentGoodsIDNotificationItemKey, std::shared_ptr<const PresentGoodsItem>(event)}});
}

// Covers the room with an empty screen, sends the warning, then uncovers it. Returns false at once
// if the warning did not unload the views, with the cover still on the stack; otherwise true only
// if they were loaded again on return.
bool LiveRoomScreenTest::rebuildViewsAfterAMemoryWarning() {
  navigation->customPushViewController(std::make_shared<ui::ViewController>(), false);
  loop.runUntilIdle();
  screen->didReceiveMemoryWarning();
  if (screen->isViewLoaded()) return false;
  navigation->customPopViewControllerWithLevel(1, false);
  loop.runUntilIdle();
  return screen->isViewLoaded();
}

// The cast gives null both when the panel is absent and when it is not the placeholder type that
// SetUp registers.
std::shared_ptr<PlaceholderChatBoard> LiveRoomScreenTest::publicBoard() const {
  return std::dynamic_pointer_cast<PlaceholderChatBoard>(screen->publicChatWebViewController());
}

std::shared_ptr<PlaceholderChatBoard> LiveRoomScreenTest::privateBoard() const {
  return std::dynamic_pointer_cast<PlaceholderChatBoard>(screen->privateChatWebViewController());
}

std::shared_ptr<PlaceholderChatViewController> LiveRoomScreenTest::chatPanel() const {
  return std::dynamic_pointer_cast<PlaceholderChatViewController>(screen->chatViewController());
}

}  // namespace livetest
