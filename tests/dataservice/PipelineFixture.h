#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DataServiceTestSupport.h"
#include "dataservice/DataCenter.h"
#include "dataservice/Dispatch.h"
#include "dataservice/NetworkManager.h"
#include "dataservice/ResponseItem.h"
#include "peers/HttpServicePeer.h"
#include "platform/FakeReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"

namespace dstest {

// A screen that sends requests: it records every callback and whether each arrived on
// the main thread.
struct Caller {
  std::vector<ResponsePtr> ok;
  std::vector<ResponsePtr> failed;
  int offMain = 0;
  size_t calls() const { return ok.size() + failed.size(); }
};

// The parser a send operation would have: the reply's data object becomes the one model.
inline void storeDataParser(const ResponsePtr& response) {
  auto& center = DataCenter::sharedDataCenter();
  if (response->returnCode != 0) {
    center.sendFailResponseData(response);
    return;
  }
  if (response->responseDict) response->returnDataArray->push_back(*response->responseDict);
  center.sendSuccessResponseData(response);
}

inline RequestPtr makeRequest(const std::shared_ptr<Caller>& caller, const std::string& url, int method = 1,
                              int policy = 1) {
  auto item = std::make_shared<RequestItem>();
  item->requestUrl = url;
  item->httpMethodType = method;
  item->cachePolicy = policy;
  item->setDelegateTarget(caller);
  std::weak_ptr<Caller> weak = caller;
  item->requestSuccessSEL = [weak](const ResponsePtr& r) {
    if (auto c = weak.lock()) {
      c->ok.push_back(r);
      if (!Dispatch::isMainThread()) ++c->offMain;
    }
  };
  item->requestFailSEL = [weak](const ResponsePtr& r) {
    if (auto c = weak.lock()) {
      c->failed.push_back(r);
      if (!Dispatch::isMainThread()) ++c->offMain;
    }
  };
  item->setCenterTarget(&DataCenter::sharedDataCenter(), storeDataParser);
  return item;
}

inline const nlohmann::ordered_json& model(const ResponsePtr& response) {
  return std::any_cast<const nlohmann::ordered_json&>(response->returnDataArray->at(0));
}

// A fresh sandbox, the loopback service and a Wi-Fi network for each test.
class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetworkManager::sharedNetManager().rebuildRootDirectory();
    NetworkManager::sharedNetManager().setMaxThreadCountByReachability();
    // The shared monitors were started under an earlier test's loop; a monitor started
    // under this one delivers the change notices that every observer takes alike.
    monitor = platform::Reachability::reachabilityForInternetConnection();
    monitor->startNotifier();
    // The common headers keep the network an earlier test left (a mobile one, say) until a
    // change notice: this test's Wi-Fi is announced to every observer.
    platform::NotificationCenter::defaultCenter().post(platform::kReachabilityChangedNotification, monitor.get());
  }
  void TearDown() override { monitor->stopNotifier(); }
  // Waits until every listed caller has had `n` callbacks and the scheduler is idle.
  // Every callback must have arrived on the main thread.
  bool waitFor(const std::shared_ptr<Caller>& caller, size_t n) {
    const bool done = runMainUntil([&] {
      return caller->calls() >= n && NetworkManager::sharedNetManager().loadingCount() == 0 &&
             NetworkManager::sharedNetManager().waitingCount() == 0;
    });
    EXPECT_EQ(caller->offMain, 0);
    return done;
  }
  std::string url(const std::string& path) const { return service.baseUrl() + path; }

  Sandbox sandbox;
  platform::FakeReachability network{platform::NetworkStatus::ReachableViaWiFi};
  peers::HttpServicePeer service;
  std::shared_ptr<platform::Reachability> monitor;
};

}  // namespace dstest
