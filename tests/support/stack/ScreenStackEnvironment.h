#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "peers/HttpServicePeer.h"
#include "platform/FakeReachability.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/QVNavigationController.h"
#include "support/TestSupport.h"

namespace testsupport {

// What the screen suites' environments share: a sandbox of the test's own, a Wi-Fi network, a
// loopback HTTP service, a UI kit reset for the test and, once `showStack` has run, a key window
// with the root stack. The loop runs on the virtual clock; an answer is waited for in real time
// (runUntil), during which virtual time stands still. A suite's environment derives from it and
// sets the service and the client up between the two.
struct ScreenStackEnvironment {
  TempDir dir;
  platform::TestMainLoop loop;
  platform::FakeReachability network{platform::NetworkStatus::ReachableViaWiFi};
  peers::HttpServicePeer service;
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<QVNavigationController> navigation;

  ScreenStackEnvironment();
  ~ScreenStackEnvironment();
  ScreenStackEnvironment(const ScreenStackEnvironment&) = delete;
  ScreenStackEnvironment& operator=(const ScreenStackEnvironment&) = delete;

  // Makes the key window and shows the root stack over `root`.
  void showStack(const std::shared_ptr<platform::ui::ViewController>& root);
  // Pushes `screen` on the root stack (no animation) and lets it appear.
  void push(const std::shared_ptr<platform::ui::ViewController>& screen);
  // Lets pushes, pops and animations finish on the virtual clock.
  void settle();
  [[nodiscard]] std::shared_ptr<platform::ui::ViewController> top() const;
  [[nodiscard]] size_t depth() const;
  // Waits (real time, an upper bound only) for a loopback answer.
  bool waitFor(const std::function<bool()>& pred);
  // The requests the service saw for a path.
  [[nodiscard]] std::vector<peers::HttpServicePeer::Seen> seen(const std::string& path) const;
};

}  // namespace testsupport
