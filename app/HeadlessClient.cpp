#include "HeadlessClient.h"

#include <chrono>
#include <cstdio>

#include "CoinPurchaseWalk.h"
#include "MainJobSteps.h"
#include "dataservice/DataCenter.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/IndexRoomItem.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "liveroom/QVRoomMicStatus.h"
#include "platform/AppFolders.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "signalling/CasSessionDelegate.h"
#include "signalling/CqsSessionManager.h"
#include "signalling/QVMicItem.h"
#include "signalling/SendMessageItem.h"

namespace {

void say(const char* format, const std::string& a = {}, const std::string& b = {}, const std::string& c = {}) {
  std::printf(format, a.c_str(), b.c_str(), c.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

// A server's text as printed: control characters dropped and cut to a line's worth,
// so that no reply floods or rewrites the terminal.
std::string printable(const std::string& text) {
  constexpr size_t kMaxBytes = 64;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) continue;
    if (out.size() >= kMaxBytes && (c & 0xC0) != 0x80) return out + "...";
    out += static_cast<char>(c);
  }
  return out;
}

std::string nameOf(const std::shared_ptr<const UserItem>& user) {
  if (!user) return "?";
  return printable(user->userName.empty() ? user->userID : user->userName);
}

// What failed and why, for a failed request.
std::string reasonOf(const ResponsePtr& response) {
  if (!response) return "no answer";
  if (!response->failureReason.empty()) return response->failureReason;
  return printable(response->errorInfo);
}

// The steps of the main job and their own time-outs: each request's 10 s plus slack, the
// room look-up's list fetch, connection and answer, and the chat server's connection and login.
constexpr char kInitStep[] = "init";
constexpr char kIndexStep[] = "index page";
constexpr char kLookUpStep[] = "room look-up";
constexpr char kChatStep[] = "chat server login";
constexpr auto kRequestStepTimeOut = std::chrono::seconds(12);
constexpr auto kLookUpTimeOut = std::chrono::seconds(10);
constexpr auto kChatTimeOut = std::chrono::seconds(15);
// How often the client looks whether the video area shows a playing slot.
constexpr double kPlayCheckSeconds = 0.25;
// Longer than a push's slide, so a snapshot shows the settled screen.
constexpr double kSettleSeconds = 0.6;

}  // namespace

bool HeadlessClient::isRoomId(const std::string& text) {
  if (text.empty() || text.size() > 18) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return text.find_first_not_of('0') != std::string::npos;
}

HeadlessClient::HeadlessClient(Options options)
    : steps_(std::make_shared<MainJobSteps>()), options_(std::move(options)) {}

HeadlessClient::~HeadlessClient() {
  if (playCheck_) playCheck_->invalidate();
  platform::RunLoop::main().cancelPerforms(this);
}

bool HeadlessClient::anyStepFailed() const { return steps_->failures() > 0; }

void HeadlessClient::start() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto observe = [&](const char* name, void (HeadlessClient::*handler)(const platform::Notification&)) {
    observers_.push_back(center.observe(name, nullptr, platform::bindWeak(weak_from_this(), handler)));
  };
  observe(CqsSessionManagerRoomInfoGotNotification, &HeadlessClient::onRoomInfo);
  observe(CqsSessionManagerRoomInfoRequestFailNotification, &HeadlessClient::onRoomFail);
  observe(QVLiveCASLoginSuccessNotificationName, &HeadlessClient::onLogin);
  observe(QVLiveCASDidDisconnectNotificationName, &HeadlessClient::onDisconnect);
  observe(QVLivePresentGoodsNotificationName, &HeadlessClient::onGift);
  observe(QVLiveGotMessageNotificationName, &HeadlessClient::onMessage);
  observers_.push_back(center.observe(
      QVLiveGotMicUsersNotificationName, nullptr,
      platform::bindWeak(weak_from_this(), [](HeadlessClient& self, const auto&) { self.printMics(); })));
  observers_.push_back(center.observe(
      QVLiveRoomUserListChangedNotificationName, nullptr,
      platform::bindWeak(weak_from_this(), [](HeadlessClient& self, const auto&) { self.printMembers(); })));
  say("kuvkuv: HTTP service %s", options_.baseUrl);
  showRootStack();
  sendInit();
}

// The root stack in the key window (the desktop window's root window, or one made here).
void HeadlessClient::showRootStack() {
  auto window = platform::ui::Application::shared().keyWindow();
  if (!window) {
    window_ = std::make_shared<platform::ui::Window>();
    window_->makeKeyAndVisible();
    window = window_;
  }
  rootScreen_ = std::make_shared<BaseUIViewController>();
  navigation_ = QVNavigationController::withRootViewController(rootScreen_);
  window->setRootViewController(navigation_);
  ScreenHooks::setRootNavigationController(navigation_);
  QVLiveRoomViewController::installAsLiveRoomScreenMaker();
}

void HeadlessClient::stop() {
  // Nothing of the run may outlast it: the room is left (its screen pops, its players and chat
  // session close), requests under way are cancelled and the room-query connection closes.
  if (playCheck_) playCheck_->invalidate();
  if (coins_) {
    DataCenter::sharedDataCenter().cancelDataRequest(coins_);
    coins_->stop();
  }
  if (auto screen = roomScreen_.lock()) {
    say("kuvkuv: leaving room %s", roomId_);
    screen->onClickedShutdownButton();
  }
  observers_.clear();
  DataCenter::sharedDataCenter().cancelDataRequest(shared_from_this());
  CqsSessionManager::sharedManager()->closeSessionManager();
  ScreenHooks::reset();
  navigation_.reset();
  rootScreen_.reset();
  window_.reset();
  steps_->endRun();
}

void HeadlessClient::sendInit() {
  say("kuvkuv: init request (system/init.do)");
  steps_->begin(kInitStep, kRequestStepTimeOut);
  std::weak_ptr<HeadlessClient> weak = weak_from_this();
  auto next = [weak](const ResponsePtr& r, bool ok) {
    auto self = weak.lock();
    if (!self) return;
    // An answer after the step's own time-out (already printed) still lets the run go on.
    if (self->steps_->pending(kInitStep)) {
      if (ok) {
        self->steps_->succeed(kInitStep);
      } else {
        self->steps_->fail(kInitStep, reasonOf(r));
      }
    }
    auto& users = UserManager::shareUserManager();
    if (!ok) users.fillUserItemWithGuestStatus();
    say(ok ? "kuvkuv: init answered: %s, user %s" : "kuvkuv: going on without init: %s, user %s",
        users.isLogin() ? "logged in" : "guest", printable(users.userItem()->userID));
    // The room-query server list is fetched now, the first index page beside it.
    say("kuvkuv: room-query server list (system/getserver.do?type=cqs)");
    CqsSessionManager::sharedManager()->openSessionManager();
    self->fetchIndex();
  };
  UserCenterRequests::sendInitRequestWithTarget(
      weak_from_this(), [next](const ResponsePtr& r) { next(r, true); },
      [next](const ResponsePtr& r) { next(r, false); });
}

void HeadlessClient::fetchIndex() {
  const std::string url = options_.baseUrl + "/index/getindex.do?type=1";
  say("kuvkuv: first index page (index/getindex.do?type=1&page=1)");
  steps_->begin(kIndexStep, kRequestStepTimeOut);
  std::weak_ptr<HeadlessClient> weak = weak_from_this();
  HomeIndexRequests::requestIndexTabRoomListDataWithTarget(
      weak_from_this(),
      [weak](const ResponsePtr& r) {
        auto self = weak.lock();
        if (!self || !self->steps_->pending(kIndexStep)) return;
        self->steps_->succeed(kIndexStep);
        std::optional<std::string> first;
        std::string firstName;
        for (const auto& model : *r->returnDataArray) {
          const auto* room = std::any_cast<IndexRoomItem>(&model);
          if (!room) continue;
          if (!isRoomId(room->index_roomId)) {
            say("kuvkuv: index entry skipped: room id is not a number");
            continue;
          }
          say("  room %s  %s  (%s online)", room->index_roomId, printable(room->index_roomName),
              printable(room->index_roomOnline));
          if (!first) {
            first = room->index_roomId;
            firstName = room->index_roomName;
          }
        }
        const auto chosen = self->options_.roomId ? self->options_.roomId : first;
        if (!chosen) {
          self->steps_->fail("room choice", "the index lists no room to enter");
          return;
        }
        self->enterRoom(*chosen, self->options_.roomId ? std::string() : firstName);
      },
      [weak](const ResponsePtr& r) {
        auto self = weak.lock();
        if (!self || !self->steps_->pending(kIndexStep)) return;
        self->steps_->fail(kIndexStep, reasonOf(r));
        if (self->options_.roomId) self->enterRoom(*self->options_.roomId, {});
      },
      false, 1, url);
}

void HeadlessClient::enterRoom(const std::string& roomId, const std::string& roomName) {
  roomId_ = roomId;
  say("kuvkuv: entering room %s: the room screen looks it up on the room-query server (4005)", roomId);
  steps_->begin(kLookUpStep, kLookUpTimeOut, [] {
    const auto manager = CqsSessionManager::sharedManager();
    if (manager->cqsList().empty()) return std::string("no room-query server list was received");
    if (manager->closedBeforeAnswerCount() > 0) {
      return "the room-query server closed " + std::to_string(manager->closedBeforeAnswerCount()) +
             " connections before answering";
    }
    if (!manager->cqsSessionConnected()) return std::string("no room-query server could be reached");
    return std::string("the room-query server did not answer");
  });
  auto room = std::make_shared<QVRoomItem>();
  room->roomId = roomId;
  if (!roomName.empty()) room->roomName = roomName;
  rootScreen_->enterLiveRoomWithRoomItem(room, std::nullopt);
  roomScreen_ = std::dynamic_pointer_cast<QVLiveRoomViewController>(navigation_->topViewController());
  playCheck_ = platform::Timer::scheduledTimer(platform::seconds(kPlayCheckSeconds), true,
                                               platform::bindWeak(weak_from_this(), &HeadlessClient::checkPlaying));
}

void HeadlessClient::onRoomInfo(const platform::Notification& n) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoGotNotificationItemKey);
  if (!room || !*room || (*room)->roomId.value_or("") != roomId_) return;
  if (!steps_->pending(kLookUpStep)) return;
  const auto& server = (*room)->casSvrItem;
  if (!server || server->svrAddr.empty()) {
    steps_->fail(kLookUpStep, "the answer names no chat server");
    return;
  }
  if (!server->hasUsablePort()) {
    steps_->fail(kLookUpStep, "the chat server's port is not in 1..65535");
    return;
  }
  steps_->succeed(kLookUpStep);
  say("kuvkuv: room %s is on chat server %s:%s (4023)", roomId_, printable(server->svrAddr), server->svrPort);
  say("kuvkuv: connecting to the chat server and logging in as %s",
      printable(UserManager::shareUserManager().userItem()->userID));
  steps_->begin(kChatStep, kChatTimeOut);
}

void HeadlessClient::onRoomFail(const platform::Notification& n) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoRequestFailNotificationItemKey);
  if (!room || !*room || (*room)->roomId.value_or("") != roomId_) return;
  if (!steps_->pending(kLookUpStep)) return;
  // A look-up that failed for want of a working connection says so; otherwise it was refused.
  const std::string& reason = CqsSessionManager::sharedManager()->lastFailureReason();
  steps_->fail(kLookUpStep, reason.empty() ? "refused: the room-query servers could not resolve the room" : reason);
}

void HeadlessClient::onLogin(const platform::Notification& /*n*/) {
  if (loggedIn_) return;
  loggedIn_ = true;
  if (steps_->pending(kChatStep)) steps_->succeed(kChatStep);
  say("kuvkuv: entered room %s", roomId_);
  // Once the room screen's push has slid in.
  platform::RunLoop::main().performAfterDelay(
      shared_from_this(), "entrySnapshot", platform::seconds(kSettleSeconds), [](HeadlessClient& self) {
        self.snapshot("entered", "after the entry");
        const std::weak_ptr<HeadlessClient> weak = self.weak_from_this();
        self.coins_ = std::make_shared<CoinPurchaseWalk>(self.navigation_,
                                                         [weak](const std::string& name, const std::string& what) {
                                                           if (const auto client = weak.lock())
                                                             client->snapshot(name, what);
                                                         });
        self.coins_->setOnBack([weak] {
          const auto client = weak.lock();
          if (!client) return;
          // What happened in the room while the coin list covered it is drawn now.
          if (client->giftWaiting_) client->snapshot("gift", "after a gift");
          client->giftWaiting_ = false;
          client->checkPlaying();
        });
        self.coins_->start(self.roomScreen_.lock());
      });
}

void HeadlessClient::onDisconnect(const platform::Notification& n) {
  int type = 0;
  if (const auto* info = std::any_cast<platform::UserInfo>(&n.object)) {
    const auto it = info->find(keyCasSessionProtocalDiconnectTypeKey);
    if (it != info->end()) {
      if (const auto* value = std::any_cast<int>(&it->second)) type = *value;
    }
  }
  say("kuvkuv: chat server disconnected (type %s)", std::to_string(type));
  if (steps_->pending(kChatStep)) steps_->fail(kChatStep, "disconnected before the login was answered");
}

void HeadlessClient::onGift(const platform::Notification& /*n*/) {
  if (sawGift_) return;
  sawGift_ = true;
  say("kuvkuv: a gift was given in the room");
  if (coins_ && coins_->covers()) {
    giftWaiting_ = true;  // drawn once the room shows again
    return;
  }
  snapshot("gift", "after a gift");
}

bool HeadlessClient::videoPlays() const {
  const auto screen = roomScreen_.lock();
  if (!screen || !screen->mediaViewController()) return false;
  const auto area = screen->mediaViewController();
  if (!area->isViewLoaded()) return false;
  const auto slot = QVLiveManager::manager()->currentMicIndex();
  const auto page = area->view()->viewWithTag(QVMediaPlayerViewController::kPageTagBase + slot);
  return page && !page->subviews().empty() &&
         page->subviews().back()->tag() == QVMediaPlayerViewController::kVideoViewTag;
}

void HeadlessClient::checkPlaying() {
  if (sawPlaying_ || !videoPlays() || (coins_ && coins_->covers())) return;
  sawPlaying_ = true;
  if (playCheck_) playCheck_->invalidate();
  say("kuvkuv: the video area plays microphone %s", std::to_string(QVLiveManager::manager()->currentMicIndex()));
  snapshot("playing", "with the video playing");
}

// The key window drawn at scale 1 into Documents/snapshots/<name>.png of the sandbox.
void HeadlessClient::snapshot(const std::string& name, const std::string& what) {
  const auto window = platform::ui::Application::shared().keyWindow();
  if (!window) return;
  const auto folder = platform::AppFolders::documents() / "snapshots";
  if (!platform::AppFolders::makePrivateFolder(folder)) {
    say("kuvkuv: no folder for snapshots at %s", folder.string());
    return;
  }
  const auto picture = platform::ui::renderView(*window, 1);
  const auto path = folder / (name + ".png");
  if (!picture || !picture->writePNG(path)) {
    say("kuvkuv: the snapshot %s could not be written to %s", what, path.string());
    return;
  }
  snapshots_.push_back(path.string());
  say("kuvkuv: snapshot %s: %s", what, path.string());
}

void HeadlessClient::printMembers() {
  const auto members = QVLiveManager::manager()->usersList();
  std::string names;
  for (const auto& member : members) names += (names.empty() ? "" : ", ") + nameOf(member);
  say("kuvkuv: members (%s): %s", std::to_string(members.size()), names);
}

void HeadlessClient::printMics() {
  const auto& state = QVLiveManager::manager()->roomMicStatus();
  if (!state) return;
  for (const auto& mic : state->micList()) {
    say("kuvkuv: microphone %s: %s", std::to_string(mic->micIndex), nameOf(mic->speakUserItem));
  }
}

void HeadlessClient::onMessage(const platform::Notification& n) {
  const auto* item = std::any_cast<std::shared_ptr<SendMessageItem>>(&n.object);
  if (!item || !*item) return;
  say("kuvkuv: chat %s: %s", nameOf((*item)->srcUserItem), printable((*item)->message));
}
