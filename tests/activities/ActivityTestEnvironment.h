#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dataservice/NetConfiguration.h"
#include "dataservice/NetworkManager.h"
#include "dataservice/UserManager.h"
#include "peers/HttpServicePeer.h"
#include "platform/AppFolders.h"
#include "platform/FakeReachability.h"
#include "platform/TestMainLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Window.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "support/TestSupport.h"
#include "support/stack/ScreenStackEnvironment.h"

// A guest in a sandbox of its own on a Wi-Fi network, the data service pointed at a loopback
// HTTP service whose activity list ("/index/getbanner.do") each test sets (or makes fail), and a
// key window with the root stack over a plain screen. The loop runs on the virtual clock; an
// answer is waited for in real time (runUntil), during which virtual time stands still.
struct ActivityTestEnvironment : testsupport::ScreenStackEnvironment {
  std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();

  ActivityTestEnvironment() {
    platform::UserDefaults::standard().reset();
    NetworkManager::sharedNetManager().rebuildRootDirectory();
    NetConfiguration::setDefaultBaseUrl(service.baseUrl());
    auto config = NetConfiguration::sharedNetConfig().configItem();
    config.base_url = service.baseUrl();
    NetConfiguration::sharedNetConfig().setConfigItem(config);
    UserManager::shareUserManager().resetForTesting();
    setActivities(nlohmann::ordered_json::array());
    showStack(root);
  }

  // The activity list the service answers from now on.
  void setActivities(const nlohmann::ordered_json& list) {
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope("0", "", nlohmann::ordered_json{{"list", list}}.dump());
    service.setReply("/index/getbanner.do", reply);
  }
  // Every activity request fails from now on (a server error).
  void failActivities() {
    peers::HttpServicePeer::Reply reply;
    reply.status = 500;
    reply.body = "";
    service.setReply("/index/getbanner.do", reply);
  }

  size_t activityRequests() const { return service.requestCount("/index/getbanner.do"); }
  // Waits (real time, an upper bound only) until the service has seen `count` activity requests
  // and their answers have been handled.
  bool waitForActivityRequests(size_t count) {
    return loop.runUntil([&] { return activityRequests() >= count; }, std::chrono::seconds(60));
  }
};

// One activity of the list as the service sends it.
inline nlohmann::ordered_json activityJson(const std::string& position, const std::string& id,
                                           const std::string& qualif, const std::string& image = "",
                                           const std::string& taskFlag = "0", const std::string& withCoin = "0") {
  return {{"img", image},
          {"act_type", "kuvkuv://kuvkuv::1::10001"},
          {"type", position},
          {"isqualif", qualif},
          {"activity_title", "活动" + id},
          {"activity_id", id},
          {"user_task_flag", taskFlag},
          {"with_coin", withCoin},
          {"btn_desc", "去看看"},
          {"toast", "今日活动"}};
}
