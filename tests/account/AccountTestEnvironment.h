#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "account/AccountTasks.h"
#include "account/LoginHubViewController.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/NetworkManager.h"
#include "dataservice/ThirdPlatNativeLoginManager.h"
#include "dataservice/TokenManager.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "peers/HttpServicePeer.h"
#include "peers/world/CommunityWorld.h"
#include "peers/world/WorldAreas.h"
#include "platform/Analytics.h"
#include "platform/AppFolders.h"
#include "platform/FakeReachability.h"
#include "platform/QQSignInKit.h"
#include "platform/TestMainLoop.h"
#include "platform/WeiboSignInKit.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Window.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "support/TestSupport.h"
#include "support/stack/ScreenStackEnvironment.h"

// A guest in a sandbox of its own, a Wi-Fi network, the loopback community service with every
// area's routes (the registration area among them), a fresh kit with one key window and the
// root stack over a plain screen, the newbie tasks' stand-in, and QQ and Weibo kits that answer
// only when told. The loop runs on the virtual clock; a request's answer is waited for in real
// time (runUntil), during which virtual time stands still.
struct AccountTestEnvironment : testsupport::ScreenStackEnvironment {
  std::shared_ptr<peers::CommunityWorld> world =
      std::make_shared<peers::CommunityWorld>(peers::CommunityWorld::makeDemo());
  std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
  std::shared_ptr<PlaceholderNewbieTasks> tasks = std::make_shared<PlaceholderNewbieTasks>();
  std::shared_ptr<platform::FakeQQSignInKit> qq = std::make_shared<platform::FakeQQSignInKit>();
  std::shared_ptr<platform::FakeWeiboSignInKit> weibo = std::make_shared<platform::FakeWeiboSignInKit>();

  AccountTestEnvironment() {
    platform::Analytics::shared().clear();
    peers::WorldContext context{world, service, {}};
    peers::installWorld(context);
    NetworkManager::sharedNetManager().rebuildRootDirectory();
    NetConfiguration::setDefaultBaseUrl(service.baseUrl());
    ConfigurationItem config;
    config.base_url = service.baseUrl();
    config.showMobleReg = true;
    config.reg_code = service.baseUrl() + "/verify/v2/0.gif";
    config.platform_tid_qq = "2228";
    config.platform_tid_sina = "2229";
    NetConfiguration::sharedNetConfig().setConfigItem(config);
    UserManager::shareUserManager().resetForTesting();
    UserManager::shareUserManager().deleteSavingUserAccount();
    UserManager::shareUserManager().deleteSavingUserPassword();
    tasks->answersThirdLoginCheck = false;
    NewbieTasks::shared() = tasks;
    platform::QQSignInKit::setShared(qq);
    LoginHubViewController::setSignInManager(ThirdPlatNativeLoginManager::make(qq, weibo));
    showStack(root);
  }
  ~AccountTestEnvironment() {
    LoginHubViewController::setSignInManager(nullptr);
    NewbieTasks::shared() = nullptr;
    BaseUIViewController::alertViewExist();
  }

  // Logs a demo account in through the loopback world: its token in the requests, the session's
  // user and login state set as a login leaves them.
  void logIn(const std::string& account, const std::string& password) {
    std::string token;
    const auto user = world->logIn(account, password, token);
    ASSERT_TRUE(user);
    auto& tokens = TokenManager::shareTokenManager();
    tokens.savingUserCurrentUid(user->userId, user->name);
    tokens.savingLoginToken("auth-" + token, token, "");
    NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
    auto& users = UserManager::shareUserManager();
    users.userItem()->userID = user->userId;
    users.userItem()->userName = user->name;
    users.setIsLogin(true);
  }
};
