#pragma once

#include "media/CRtpStackV2.h"
#include "media/SimClock.h"

namespace mediatest {

// An opened stack whose device threads run on a simulated clock. The clock lets the threads
// go before the stack closes, so closing never waits on simulated time.
struct StackRig {
  StackRig() {
    CreateRtpStackV2(nullptr, &stack);
    opened = stack->Open() == 1;
    if (opened) clock.WaitForSleepers(2);
  }
  ~StackRig() {
    clock.RunFree();
    ReleaseRtpStackV2(&stack);
  }
  StackRig(const StackRig&) = delete;
  StackRig& operator=(const StackRig&) = delete;

  // Moves simulated time on with both device threads in step.
  void advance(int64_t ms) { clock.Advance(ms); }

  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  CRtpStackV2* stack = nullptr;
  bool opened = false;
};

}  // namespace mediatest
