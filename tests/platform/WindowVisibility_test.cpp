/*
 * Feeds runs of shown and hidden reports to a WindowVisibility and compares what the default
 * notification centre then carries with the expected names, in order. A recorder listens on that
 * process-wide centre during each case. The tracker is taken to start in the foreground, so only a
 * report that changes the state should post a pair.
 */
#include "platform/WindowVisibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"

namespace {

// Records the lifecycle notifications the default centre carries while it lives.
class LifecycleRecorder {
 public:
  LifecycleRecorder() {
    for (const char* name :
         {platform::UIApplicationWillResignActiveNotification, platform::UIApplicationDidEnterBackgroundNotification,
          platform::UIApplicationWillEnterForegroundNotification, platform::UIApplicationDidBecomeActiveNotification}) {
      // All four observers are registered under this, which lets the destructor drop them with one
      // removeObserver call. Without that, later posts would reach a callback holding a dead
      // pointer.
      platform::NotificationCenter::defaultCenter().addObserver(
          this, name, nullptr, [this](const platform::Notification& n) { heard.push_back(n.name); });
    }
  }
  ~LifecycleRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
  // The callbacks hold this object's address, so a copy would hear nothing itself, yet its
  // destructor would still run.
  LifecycleRecorder(const LifecycleRecorder&) = delete;
  LifecycleRecorder& operator=(const LifecycleRecorder&) = delete;

  std::vector<std::string> heard;
};

TEST(WindowVisibility, MinimisingAndRestoringPostTheLifecyclePairsOncePerChange) {
  const std::vector<std::string> toBackground = {platform::UIApplicationWillResignActiveNotification,
                                                 platform::UIApplicationDidEnterBackgroundNotification};
  const std::vector<std::string> toForeground = {platform::UIApplicationWillEnterForegroundNotification,
                                                 platform::UIApplicationDidBecomeActiveNotification};
  struct Case {
    std::vector<bool> shown;  // what the window reports, in order
    std::vector<std::vector<std::string>> posted;
  };
  const std::vector<Case> cases = {
      {{true}, {}},  // a window shown at start is already in the foreground
      {{false}, {toBackground}},
      {{false, false}, {toBackground}},  // a repeated report posts nothing
      {{false, true}, {toBackground, toForeground}},
      {{false, true, true, false}, {toBackground, toForeground, toBackground}},
  };
  for (const auto& c : cases) {
    // Both objects are new for each case, so no state carries over. The recorder comes first and
    // would also hear anything posted while the tracker is constructed.
    LifecycleRecorder recorder;
    platform::WindowVisibility visibility;
    for (const bool shown : c.shown) visibility.windowShown(shown);
    std::vector<std::string> expected;
    // Flattens the pairs into one list: {false, true} expects four names, the background pair
    // before the foreground pair.
    for (const auto& pair : c.posted) expected.insert(expected.end(), pair.begin(), pair.end());
    EXPECT_EQ(recorder.heard, expected) << c.shown.size() << " reports";
    // The last report alone decides the state; back() needs at least one report in every case.
    EXPECT_EQ(visibility.inBackground(), !c.shown.back());
  }
}

}  // namespace
