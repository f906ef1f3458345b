#pragma once

#include "PipelineFixture.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/UserManager.h"

namespace dstest {

// The pipeline fixture with the loopback service as the configuration's base URL and a
// fresh user session.
class CatalogueTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    ConfigurationItem config;
    config.base_url = service.baseUrl();
    NetConfiguration::sharedNetConfig().setConfigItem(config);
    UserManager::shareUserManager().resetForTesting();
  }

  // The callables of `caller` as an operation takes them.
  static ResponseHandler okOf(const std::shared_ptr<Caller>& caller) {
    std::weak_ptr<Caller> weak = caller;
    return [weak](const ResponsePtr& r) {
      if (auto c = weak.lock()) c->ok.push_back(r);
    };
  }
  static ResponseHandler failOf(const std::shared_ptr<Caller>& caller) {
    std::weak_ptr<Caller> weak = caller;
    return [weak](const ResponsePtr& r) {
      if (auto c = weak.lock()) c->failed.push_back(r);
    };
  }
  std::string envelope(const std::string& content) const { return peers::HttpServicePeer::envelope("0", "", content); }
  void replyWith(const std::string& path, const std::string& content) {
    peers::HttpServicePeer::Reply reply;
    reply.body = envelope(content);
    service.setReply(path, reply);
  }
};

}  // namespace dstest
