#pragma once

#include <memory>
#include <string>

#include "dataservice/NetConfiguration.h"
#include "peers/HttpServicePeer.h"
#include "platform/Analytics.h"
#include "platform/AppFolders.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Window.h"
#include "screens/ScreenHooks.h"
#include "shell/ShellScreens.h"
#include "support/TestSupport.h"

// A fresh kit in a sandbox of its own, on the virtual clock (or the real one for tests that talk
// to the loopback service), with the data service pointed at `service` (a loopback HTTP service
// that answers what each test scripts; unscripted paths get an empty success).
struct ShellTestEnvironment {
  testsupport::TempDir dir;
  platform::TestMainLoop loop;
  peers::HttpServicePeer service;

  explicit ShellTestEnvironment(platform::ClockMode clock = platform::ClockMode::Virtual) : loop(clock) {
    platform::AppFolders::setSandboxRoot(dir.path());
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::AnimationLog::shared().clear();
    platform::Analytics::shared().clear();
    ScreenHooks::reset();
    ShellScreens::resetToPlaceholders();
    NetConfiguration::setDefaultBaseUrl(service.baseUrl());
    auto config = NetConfiguration::sharedNetConfig().configItem();
    config.base_url = service.baseUrl();
    NetConfiguration::sharedNetConfig().setConfigItem(config);
  }
  ~ShellTestEnvironment() {
    ScreenHooks::reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
  }
};
