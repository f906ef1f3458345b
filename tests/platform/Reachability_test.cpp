/*
 * Checks that Reachability monitors report the network status and announce its changes through the
 * default NotificationCenter. Most tests replace the real network with FakeReachability or a
 * source function, start monitors, change the status and then turn a TestMainLoop by hand. Notices
 * arrive only while that loop runs, so the tests turn it before they count what a Listener heard.
 * One test reads the real machine instead and compares the answer with an external script.
 */
#include "platform/Reachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/FakeReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/TestMainLoop.h"
#include "support/TestSupport.h"

using namespace std::chrono_literals;
using platform::FakeReachability;
using platform::NetworkStatus;
using platform::Notification;
using platform::NotificationCenter;
using platform::Reachability;
using platform::TestMainLoop;

namespace {

// Records every change notice with the thread it came on.
struct Listener {
  // The status is read from the monitor at the moment of delivery, as the handler takes nothing
  // but the sender from the notification.
  struct Heard {
    const void* sender;
    NetworkStatus internet;
    bool onMain;
  };
  std::vector<Heard> heard;
  // A null filter hears every monitor; passing a monitor's address limits the listener to notices
  // from that one.
  explicit Listener(const void* filter = nullptr) {
    NotificationCenter::defaultCenter().addObserver(
        this, platform::kReachabilityChangedNotification, filter, [this](const Notification& n) {
          // The sender arrives as an untyped pointer. The cast holds only because the notices
          // under this name are posted with the monitor itself as sender.
          auto* monitor = static_cast<const Reachability*>(n.sender);
          heard.push_back({n.sender, monitor->currentReachabilityStatus(), platform::RunLoop::main().isMainThread()});
        });
  }
  // The handler captures this, and the centre outlives each test, so the registration has to go
  // before the listener does.
  ~Listener() { NotificationCenter::defaultCenter().removeObserver(this); }
};

TEST(Reachability, StatusCodesAreExplicit) {
  EXPECT_EQ(static_cast<int>(NetworkStatus::NotReachable), 0);
  EXPECT_EQ(static_cast<int>(NetworkStatus::ReachableViaWiFi), 1);
  EXPECT_EQ(static_cast<int>(NetworkStatus::ReachableViaWWAN), 2);
}

TEST(Reachability, FakeChangeReachesEveryObserverOnTheMainLoop) {
  TestMainLoop loop;
  FakeReachability fake(NetworkStatus::ReachableViaWiFi);
  auto internet = Reachability::reachabilityForInternetConnection();
  ASSERT_TRUE(internet->startNotifier());
  Listener any, onlyInternet(internet.get());

  fake.setStatus(NetworkStatus::ReachableViaWWAN);
  EXPECT_TRUE(any.heard.empty());  // never inline in the setter
  loop.runUntilIdle();
  ASSERT_EQ(any.heard.size(), 1u);
  EXPECT_EQ(any.heard[0].sender, internet.get());
  EXPECT_EQ(any.heard[0].internet, NetworkStatus::ReachableViaWWAN);
  EXPECT_TRUE(any.heard[0].onMain);
  EXPECT_EQ(onlyInternet.heard.size(), 1u);

  fake.setStatus(NetworkStatus::ReachableViaWWAN);  // no change, no notice
  loop.runUntilIdle();
  EXPECT_EQ(any.heard.size(), 1u);
}

TEST(Reachability, TwoMonitorsInternetAndLocalWiFi) {
  TestMainLoop loop;
  FakeReachability fake(NetworkStatus::NotReachable);
  auto internet = Reachability::reachabilityForInternetConnection();
  auto wifi = Reachability::reachabilityForLocalWiFi();
  internet->startNotifier();
  wifi->startNotifier();
  Listener fromWifi(wifi.get());
  struct Case {
    NetworkStatus internet, localWiFi;
    // Starting from NotReachable, the rows take local Wi-Fi to reachable (1), lost (2) and
    // reachable again (3). The last row repeats the one before, so the total stays at 3.
    size_t wifiNotices;  // running total
  };
  const std::vector<Case> cases = {
      {NetworkStatus::ReachableViaWiFi, NetworkStatus::ReachableViaWiFi, 1},
      {NetworkStatus::ReachableViaWWAN, NetworkStatus::NotReachable, 2},
      // Wi-Fi joined while the internet monitor says otherwise
      {NetworkStatus::NotReachable, NetworkStatus::ReachableViaWiFi, 3},
      {NetworkStatus::NotReachable, NetworkStatus::ReachableViaWiFi, 3},
  };
  for (const auto& c : cases) {
    fake.setStatus(c.internet, c.localWiFi);
    loop.runUntilIdle();
    EXPECT_EQ(internet->currentReachabilityStatus(), c.internet);
    EXPECT_EQ(wifi->currentReachabilityStatus(), c.localWiFi);
    EXPECT_EQ(fromWifi.heard.size(), c.wifiNotices);
  }
  // The one-argument form: local Wi-Fi follows the internet kind.
  fake.setStatus(NetworkStatus::ReachableViaWWAN);
  // The status is right straight after setStatus(), with no turn of the loop: only the notice
  // waits for the loop, not the value.
  EXPECT_EQ(wifi->currentReachabilityStatus(), NetworkStatus::NotReachable);
  fake.setStatus(NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(wifi->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
}

TEST(Reachability, StoppedOrDestroyedMonitorsAreSilent) {
  TestMainLoop loop;
  FakeReachability fake(NetworkStatus::ReachableViaWiFi);
  auto stopped = Reachability::reachabilityForInternetConnection();
  auto destroyed = Reachability::reachabilityForInternetConnection();
  stopped->startNotifier();
  destroyed->startNotifier();
  Listener any;
  // The two monitors fall silent at different moments: this one before the change, the other after
  // the change but before its queued work runs. Advancing by three poll intervals then shows that
  // no poll is left behind either.
  stopped->stopNotifier();
  fake.setStatus(NetworkStatus::NotReachable);
  destroyed.reset();  // its re-check is already queued: it must find nothing to do
  loop.runUntilIdle();
  loop.advance(Reachability::kPollInterval * 3);
  EXPECT_TRUE(any.heard.empty());
}

// The Linux source, compared with iproute2's view of the same machine.
TEST(Reachability, LinuxSourceAgreesWithIproute2) {
  auto oracle = testsupport::runPython("platform/reachability_oracle.py", {});
  ASSERT_EQ(oracle.exitCode, 0);
  // rfind with position 0 can match only at the start, so this asks whether the script's output
  // begins with '1'. Any other output counts as not reachable.
  const auto expected = oracle.out.rfind('1', 0) == 0 ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable;
  EXPECT_EQ(Reachability::reachabilityForInternetConnection()->currentReachabilityStatus(), expected);
  EXPECT_EQ(Reachability::reachabilityForLocalWiFi()->currentReachabilityStatus(), expected);
}

// A change that nobody announces is found by the poll, on the main loop's clock.
TEST(Reachability, PollFindsUnannouncedChanges) {
  TestMainLoop loop;
  // The source lambda holds its own reference to the status, so the value stays valid for as long
  // as the source is installed.
  auto status = std::make_shared<std::atomic<NetworkStatus>>(NetworkStatus::ReachableViaWiFi);
  Reachability::setSource([status](Reachability::Kind) { return status->load(); });
  auto internet = Reachability::reachabilityForInternetConnection();
  internet->startNotifier();
  Listener any;
  status->store(NetworkStatus::NotReachable);
  loop.runUntilIdle();
  EXPECT_TRUE(any.heard.empty());
  // Turning the idle loop found nothing because no time had passed on its clock. One full interval
  // makes the poll due, and it yields exactly one notice.
  loop.advance(Reachability::kPollInterval);
  ASSERT_EQ(any.heard.size(), 1u);
  EXPECT_EQ(any.heard[0].internet, NetworkStatus::NotReachable);
  // The source belongs to the class, not to one monitor. Left in place, it would go on feeding
  // this test's status to monitors made by later tests.
  Reachability::setSource(nullptr);
}

}  // namespace
