#include "HeadlessClient.h"

#include <chrono>
#include <cstdio>

#include "MainJobSteps.h"
#include "dataservice/DataCenter.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/IndexRoomItem.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "signalling/CasSession.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/CqsSessionManager.h"
#include "signalling/QVMicItem.h"
#include "signalling/RoomSignallingSettings.h"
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
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (session_) session_->close();
}

bool HeadlessClient::anyStepFailed() const { return steps_->failures() > 0; }

void HeadlessClient::start() {
  std::weak_ptr<HeadlessClient> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, CqsSessionManagerRoomInfoGotNotification, nullptr, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->onRoomInfo(n);
  });
  center.addObserver(this, CqsSessionManagerRoomInfoRequestFailNotification, nullptr,
                     [weak](const platform::Notification& n) {
                       if (auto self = weak.lock()) self->onRoomFail(n);
                     });
  say("kuvkuv: HTTP service %s", options_.baseUrl);
  sendInit();
}

void HeadlessClient::stop() {
  // Nothing of the run may outlast it: requests under way are cancelled (their exchanges
  // wake at once), the room-query connection and the room connection close.
  DataCenter::sharedDataCenter().cancelDataRequest(shared_from_this());
  CqsSessionManager::sharedManager()->closeSessionManager();
  if (session_) {
    say("kuvkuv: leaving room %s", roomId_);
    session_->close();
    session_.reset();
  }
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
        for (const auto& model : *r->returnDataArray) {
          const auto* room = std::any_cast<IndexRoomItem>(&model);
          if (!room) continue;
          if (!isRoomId(room->index_roomId)) {
            say("kuvkuv: index entry skipped: room id is not a number");
            continue;
          }
          say("  room %s  %s  (%s online)", room->index_roomId, printable(room->index_roomName),
              printable(room->index_roomOnline));
          if (!first) first = room->index_roomId;
        }
        const auto chosen = self->options_.roomId ? self->options_.roomId : first;
        if (!chosen) {
          self->steps_->fail("room choice", "the index lists no room to enter");
          return;
        }
        self->lookUpRoom(*chosen);
      },
      [weak](const ResponsePtr& r) {
        auto self = weak.lock();
        if (!self || !self->steps_->pending(kIndexStep)) return;
        self->steps_->fail(kIndexStep, reasonOf(r));
        if (self->options_.roomId) self->lookUpRoom(*self->options_.roomId);
      },
      false, 1, url);
}

void HeadlessClient::lookUpRoom(const std::string& roomId) {
  roomId_ = roomId;
  say("kuvkuv: looking up room %s on the room-query server (4005)", roomId);
  steps_->begin(kLookUpStep, kLookUpTimeOut, [] {
    const auto manager = CqsSessionManager::sharedManager();
    if (manager->cqsList().empty()) return std::string("no room-query server list was received");
    if (!manager->cqsSessionConnected()) return std::string("no room-query server could be reached");
    return std::string("the room-query server did not answer");
  });
  CqsSessionManager::sharedManager()->requestCasAddrWithRoomId(roomId);
}

void HeadlessClient::onRoomInfo(const platform::Notification& n) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoGotNotificationItemKey);
  if (!room || !*room || (*room)->roomId.value_or("") != roomId_ || session_) return;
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
  openChatSession(*room);
}

void HeadlessClient::onRoomFail(const platform::Notification& n) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoRequestFailNotificationItemKey);
  if (!room || !*room || (*room)->roomId.value_or("") != roomId_) return;
  if (steps_->pending(kLookUpStep))
    steps_->fail(kLookUpStep, "refused: the room-query servers could not resolve the room");
}

void HeadlessClient::openChatSession(const std::shared_ptr<QVRoomItem>& room) {
  auto session = CasSession::initWithIspType(CqsSessionManager::sharedManager()->ispType());
  session->setDelegate(std::static_pointer_cast<CasSessionDelegate>(shared_from_this()));
  session->setUserItem(UserManager::shareUserManager().userItem());
  session->setRoomItem(room);
  session->setSvrItem(room->casSvrItem);
  const std::string key = RoomSignallingSettings::shared().casInitialEncryptKey();
  session->setEncryptKey(std::vector<uint8_t>(key.begin(), key.end()));
  session_ = session;
  std::weak_ptr<HeadlessClient> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, kUserListChangedNotification, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->printMembers();
  });
  center.addObserver(this, kUserListOnMicChangedNotification, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->printMics();
  });
  center.addObserver(this, kNewMsgRecvNotification, nullptr, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->onMessage(n);
  });
  say("kuvkuv: connecting to the chat server and logging in as %s",
      printable(UserManager::shareUserManager().userItem()->userID));
  steps_->begin(kChatStep, kChatTimeOut);
  session->open();
}

void HeadlessClient::casSessionDidConnectToHost(const platform::UserInfo&) { say("kuvkuv: chat server connected"); }

void HeadlessClient::casSessionLoginSuccess(const platform::UserInfo&) {
  loggedIn_ = true;
  steps_->succeed(kChatStep);
  say("kuvkuv: entered room %s", roomId_);
}

void HeadlessClient::casSessionDidDisconnectToHost(const platform::UserInfo& info) {
  const auto it = info.find(keyCasSessionProtocalDiconnectTypeKey);
  const int type = it == info.end() ? 0 : std::any_cast<int>(it->second);
  say("kuvkuv: chat server disconnected (type %s)", std::to_string(type));
  if (steps_->pending(kChatStep)) steps_->fail(kChatStep, "disconnected before the login was answered");
}

void HeadlessClient::printMembers() {
  if (!session_) return;
  const auto members = session_->userList();
  std::string names;
  for (const auto& member : members) names += (names.empty() ? "" : ", ") + nameOf(member);
  say("kuvkuv: members (%s): %s", std::to_string(members.size()), names);
}

void HeadlessClient::printMics() {
  if (!session_) return;
  for (const auto& mic : session_->micList()) {
    say("kuvkuv: microphone %s: %s", std::to_string(mic->micIndex), nameOf(mic->speakUserItem));
  }
}

void HeadlessClient::onMessage(const platform::Notification& n) {
  const auto* item = n.value<std::shared_ptr<SendMessageItem>>(kNewMsgRecvNotificationMsgItemKey);
  if (!item || !*item) return;
  say("kuvkuv: chat %s: %s", nameOf((*item)->srcUserItem), (*item)->message);
}
