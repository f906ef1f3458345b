#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/NetConfiguration.h"
#include "gifts/GiftDataBase.h"
#include "gifts/GiftDownLoadManager.h"
#include "gifts/GiftListUpdateCenter.h"
#include "gifts/GiftResourceFront.h"
#include "peers/HttpServicePeer.h"
#include "platform/AppFolders.h"
#include "platform/TestMainLoop.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

// A sandbox of its own, the real clock (the loopback service answers on its own threads), the
// data service pointed at `service`, and a gift front over a store, an update centre and a
// download manager of their own whose icon preloads are recorded.
struct GiftTestEnvironment {
  testsupport::TempDir dir;
  platform::TestMainLoop loop{platform::ClockMode::Real};
  peers::HttpServicePeer service;
  std::vector<std::vector<std::string>> preloads;
  bool networkReachable = true;
  std::shared_ptr<GiftDataBase> store;
  std::shared_ptr<GiftListUpdateCenter> updateCenter;
  std::shared_ptr<GiftDownLoadManager> downloads;
  std::shared_ptr<GiftResourceFront> front;

  GiftTestEnvironment() {
    platform::AppFolders::setSandboxRoot(dir.path());
    NetConfiguration::setDefaultBaseUrl(service.baseUrl());
    auto config = NetConfiguration::sharedNetConfig().configItem();
    config.base_url = service.baseUrl();
    NetConfiguration::sharedNetConfig().setConfigItem(config);
    store = GiftDataBase::make();
    updateCenter = GiftListUpdateCenter::make(store);
    downloads = GiftDownLoadManager::make(store, settings());
    front = GiftResourceFront::make(store, updateCenter, downloads);
  }
  ~GiftTestEnvironment() { platform::UserDefaults::standard().reset(); }

  GiftDownLoadManager::Settings settings() {
    GiftDownLoadManager::Settings s;
    s.resourceRoot = dir.path() / "Library/PrivateDocuments/GiftResourceFile";
    s.partialRoot = dir.path() / "tmp/GiftResourceFile";
    s.serviceBaseUrl = [url = service.baseUrl()] { return url; };
    s.isNetworkReachable = [this] { return networkReachable; };
    s.preloadIcons = [this](const std::vector<std::string>& urls) { preloads.push_back(urls); };
    return s;
  }
  std::filesystem::path root() const { return dir.path() / "Library/PrivateDocuments/GiftResourceFile"; }
};
