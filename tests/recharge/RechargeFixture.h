#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/NetworkManager.h"
#include "dataservice/RechargeOrderSign.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "peers/HttpServicePeer.h"
#include "peers/RechargeRoutes.h"
#include "platform/AppFolders.h"
#include "platform/FakeReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/PaymentConfirmer.h"
#include "platform/SKPaymentQueue.h"
#include "platform/TestMainLoop.h"
#include "recharge/DBCenter_IAP.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/QVIAPManager.h"
#include "recharge/RechargeNotifications.h"
#include "support/TestSupport.h"

namespace rechargetest {

// A dummy signing text of the deployment's length; never a real one.
inline constexpr char kDummySigningText[] = "dummy-sign1";
inline constexpr char kTestUser[] = "10086";

// Runs the main loop until pred() holds or the bound passes (an upper bound only).
inline bool runMainUntil(const std::function<bool()>& pred,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(60000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::RunLoop::main().runUntil(pred, std::chrono::milliseconds(10));
  }
  return true;
}

// Points the client at `baseUrl` as the current user kTestUser, with the dummy signing text.
inline void configureClient(const std::string& baseUrl) {
  NetworkManager::sharedNetManager().rebuildRootDirectory();
  ConfigurationItem config;
  config.base_url = baseUrl;
  NetConfiguration::sharedNetConfig().setConfigItem(config);
  UserManager::shareUserManager().resetForTesting();
  UserManager::shareUserManager().userItem()->userID = kTestUser;
  RechargeOrderSign::setSigningConstant(kDummySigningText);
}

// A private sandbox, a Wi-Fi network, the loopback service with the recharge routes, and a
// store whose payments a script confirms.
class RechargeTest : public ::testing::Test {
 protected:
  RechargeTest() { platform::AppFolders::setSandboxRoot(dir_.path()); }

  void SetUp() override {
    platform::SKPaymentQueue::defaultQueue().resetForTesting();
    configureClient(service.baseUrl());
    world = std::make_shared<peers::RechargeWorld>(kDummySigningText, NetConfiguration::sharedNetConfig().getOemid());
    peers::installRechargeRoutes(service, world);
    confirmer = std::make_shared<platform::ScriptedPaymentConfirmer>();
    platform::SKPaymentQueue::defaultQueue().setConfirmer(confirmer);
    successes = platform::NotificationCenter::defaultCenter().observe(
        IAPSuccessNotification, nullptr, [this](const std::optional<bool>& object) { posted.push_back(object); });
  }
  void TearDown() override { platform::SKPaymentQueue::defaultQueue().resetForTesting(); }

  const std::filesystem::path& sandbox() const { return dir_.path(); }
  static std::filesystem::path tableFile() { return DBCenter_IAP().localDBPath(DBCenter_IAP::kDBName); }
  std::string sql(const std::string& statement) const {
    return testsupport::runProcess({"sqlite3", tableFile().string(), statement}).out;
  }

 private:
  testsupport::TempDir dir_;

 protected:
  platform::TestMainLoop loop{platform::ClockMode::Real};
  platform::FakeReachability network{platform::NetworkStatus::ReachableViaWiFi};
  peers::HttpServicePeer service;
  std::shared_ptr<peers::RechargeWorld> world;
  std::shared_ptr<platform::ScriptedPaymentConfirmer> confirmer;
  std::vector<std::optional<bool>> posted;  // IAPSuccessNotification objects in order
  platform::ObserverToken successes;
};

// The fixture with a price list and a purchase manager of the test's own.
class ManagerTest : public RechargeTest {
 protected:
  void SetUp() override {
    RechargeTest::SetUp();
    prices = PaymentAmountManager::make();
    manager = QVIAPManager::make(prices);
  }
  void TearDown() override {
    manager->close();
    prices->close();
    RechargeTest::TearDown();
  }
  std::shared_ptr<PaymentAmountManager> prices;
  std::shared_ptr<QVIAPManager> manager;
};

}  // namespace rechargetest
