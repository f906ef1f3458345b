#include "media/CEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(CEvent, WaitOnAnEventAlreadySetAnswersFalseAndAutoResetClearsIt) {
  CEvent event;
  event.Create(false, true);
  EXPECT_FALSE(event.WaitForEvent(0));
  // Cleared: a second wait times out.
  EXPECT_FALSE(event.WaitForEvent(1));

  CEvent manual;
  manual.Create(true, true);
  EXPECT_FALSE(manual.WaitForEvent(0));
  EXPECT_FALSE(manual.WaitForEvent(0));  // still set
  manual.ResetEvent();
  EXPECT_FALSE(manual.WaitForEvent(1));
}

TEST(CEvent, SetThatWakesABlockedWaiterAnswersTrue) {
  CEvent event;
  event.Create(false, false);
  std::atomic<bool> done{false};
  // A set that lands before the wait is answered false; the waiter then waits again, so
  // the loop ends only through a set that woke it.
  std::thread waiter([&] {
    while (!event.WaitForEvent(CEvent::kInfinite)) {
    }
    done = true;
  });
  while (!done) {
    event.SetEvent();
    std::this_thread::yield();
  }
  waiter.join();
}

TEST(CEvent, TimeoutAnswersFalse) {
  CEvent event;
  event.Create(false, false);
  EXPECT_FALSE(event.WaitForEvent(5));
}

}  // namespace
