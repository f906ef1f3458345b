#include "HeadlessClient.h"

#include <cstdio>

#include "dataservice/DataCenter.h"
#include "dataservice/IndexRoomItem.h"
#include "dataservice/QVRoomItem.h"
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

std::string nameOf(const std::shared_ptr<const UserItem>& user) {
  if (!user) return "?";
  return user->userName.empty() ? user->userID : user->userName;
}

}  // namespace

HeadlessClient::HeadlessClient(Options options) : options_(std::move(options)) {}

HeadlessClient::~HeadlessClient() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (session_) session_->close();
}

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
  if (session_) {
    say("kuvkuv: leaving room %s", roomId_);
    session_->close();
    session_.reset();
  }
}

void HeadlessClient::sendInit() {
  say("kuvkuv: init request (system/init.do)");
  std::weak_ptr<HeadlessClient> weak = weak_from_this();
  auto next = [weak](bool ok) {
    auto self = weak.lock();
    if (!self) return;
    auto& users = UserManager::shareUserManager();
    if (!ok) users.fillUserItemWithGuestStatus();
    say(ok ? "kuvkuv: init answered: %s, user %s" : "kuvkuv: init failed: %s, user %s",
        users.isLogin() ? "logged in" : "guest", users.userItem()->userID);
    // The room-query server list is fetched now, the first index page beside it.
    say("kuvkuv: room-query server list (system/getserver.do?type=cqs)");
    CqsSessionManager::sharedManager()->openSessionManager();
    self->fetchIndex();
  };
  DataCenter::sharedDataCenter().sendInitRequestWithTarget(
      weak_from_this(), [next](const ResponsePtr&) { next(true); }, [next](const ResponsePtr&) { next(false); });
}

void HeadlessClient::fetchIndex() {
  const std::string url = options_.baseUrl + "/index/getindex.do?type=1";
  say("kuvkuv: first index page (index/getindex.do?type=1&page=1)");
  std::weak_ptr<HeadlessClient> weak = weak_from_this();
  DataCenter::sharedDataCenter().requestIndexTabRoomListDataWithTarget(
      weak_from_this(),
      [weak](const ResponsePtr& r) {
        auto self = weak.lock();
        if (!self) return;
        std::optional<std::string> first;
        for (const auto& model : *r->returnDataArray) {
          const auto* room = std::any_cast<IndexRoomItem>(&model);
          if (!room) continue;
          say("  room %s  %s  (%s online)", room->index_roomId, room->index_roomName, room->index_roomOnline);
          if (!first) first = room->index_roomId;
        }
        const auto chosen = self->options_.roomId ? self->options_.roomId : first;
        if (!chosen) {
          say("kuvkuv: the index lists no room; nothing to enter");
          return;
        }
        self->lookUpRoom(*chosen);
      },
      [weak](const ResponsePtr& r) {
        auto self = weak.lock();
        if (!self) return;
        say("kuvkuv: index page failed: %s", r->errorInfo);
        if (self->options_.roomId) self->lookUpRoom(*self->options_.roomId);
      },
      false, 1, url);
}

void HeadlessClient::lookUpRoom(const std::string& roomId) {
  roomId_ = roomId;
  say("kuvkuv: looking up room %s on the room-query server (4005)", roomId);
  CqsSessionManager::sharedManager()->requestCasAddrWithRoomId(roomId);
}

void HeadlessClient::onRoomInfo(const platform::Notification& n) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoGotNotificationItemKey);
  if (!room || !*room || (*room)->roomId.value_or("") != roomId_ || session_) return;
  if (!(*room)->casSvrItem || (*room)->casSvrItem->svrAddr.empty() || (*room)->casSvrItem->svrPort.empty()) return;
  say("kuvkuv: room %s is on chat server %s:%s (4023)", roomId_, (*room)->casSvrItem->svrAddr,
      (*room)->casSvrItem->svrPort);
  openChatSession(*room);
}

void HeadlessClient::onRoomFail(const platform::Notification& n) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoRequestFailNotificationItemKey);
  if (!room || !*room || (*room)->roomId.value_or("") != roomId_) return;
  say("kuvkuv: room %s could not be looked up", roomId_);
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
  say("kuvkuv: connecting to the chat server and logging in as %s", UserManager::shareUserManager().userItem()->userID);
  session->open();
}

void HeadlessClient::casSessionDidConnectToHost(const platform::UserInfo&) { say("kuvkuv: chat server connected"); }

void HeadlessClient::casSessionLoginSuccess(const platform::UserInfo&) {
  loggedIn_ = true;
  say("kuvkuv: entered room %s", roomId_);
}

void HeadlessClient::casSessionDidDisconnectToHost(const platform::UserInfo& info) {
  const auto it = info.find(keyCasSessionProtocalDiconnectTypeKey);
  const int type = it == info.end() ? 0 : std::any_cast<int>(it->second);
  say("kuvkuv: chat server disconnected (type %s)", std::to_string(type));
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
