#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LiveRoomDoubles.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVLiveManager.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "signalling/CasSessionNotifications.h"

namespace livetest {

// A live manager on fake sessions and engines, with a recording delegate, on the virtual clock.
class LiveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delegate->log = services->log;
    delegate->player = manager;
    manager->setDelegate(delegate);
  }

  // Sets the room and connects it: the room state opens a session, the manager makes an engine.
  void enter(const std::string& id = "12345", std::optional<std::string> target = std::nullopt) {
    auto r = room(id);
    manager->setCurrentRoomItem(r, std::move(target));
    manager->updateCurrentRoomItem(r, true);
  }

  // The session logs in (media server, key, configurations) and announces this microphone list.
  void loginWithMics(LiveChatSession::MicList mics) {
    services->session()->mics = std::move(mics);
    services->session()->loginSucceeds();
    postMicList();
  }

  void postMicList() { platform::NotificationCenter::defaultCenter().post(kUserListOnMicChangedNotification); }
  void post(const std::string& name, platform::UserInfo info = {}) {
    platform::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
  }
  template <class Payload>
  void post(const platform::TypedNotification<Payload>& notification, std::type_identity_t<Payload> payload) {
    platform::NotificationCenter::defaultCenter().post(notification, std::move(payload));
  }

  [[nodiscard]] std::vector<std::string> engineCalls(int number = 0) const {
    const auto& e = number == 0 ? services->engine() : services->engines.at(static_cast<size_t>(number - 1));
    return services->log->starting(e->prefix());
  }

  platform::TestMainLoop loop;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::shared_ptr<QVLiveManager> manager = QVLiveManager::make(services);
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

}  // namespace livetest
