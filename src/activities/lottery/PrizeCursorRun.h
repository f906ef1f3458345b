#pragma once

#include <cstdint>

// The prize board's cursor schedule, apart from its views and timers: a short fast start (three
// steps of 0.2 s, then 0.12 s), a stretch at 0.12 s, then a slowdown of 0.08 s more per step; it
// stops on the server's prize cell at the first check where the step time is above 0.5 s, or,
// after a failed draw reply, at the first check where the slow-stage counter is above 32.
//
// Times are single-precision like the board's original clock and are changed in double
// precision (0.2 as the nearest float, minus 0.08, ...), so the step lengths match it exactly.
// The owner calls prepare(), then step() for the first step, and after each step's time
// check(), which either ends the run or moves the cursor and takes the next step itself.
// Not locked: the board (main thread) owns it.
class PrizeCursorRun {
 public:
  // How far the slow stage runs at the constant speed past the stop cell before slowing down.
  static constexpr int32_t kSlowStretch = 37;
  // A failed run stops once the slow-stage counter passes this.
  static constexpr int32_t kFailedStopCount = 32;
  // A run can stop on its prize only after a step longer than this (seconds).
  static constexpr double kStopStepTime = 0.5;
  static constexpr float kFirstStepTime = 0.2F;
  static constexpr double kSpeedStep = 0.08;
  static constexpr double kSlowStageTime = 0.15;
  static constexpr int32_t kFastSteps = 3;

  enum class Check { kMoved, kStopOnPrize, kStopOnFailure };

  explicit PrizeCursorRun(int32_t cellCount) : cellCount_(cellCount) {}

  // A new run from the start cell: the reply is not in yet.
  void prepare();
  // One step of the schedule; answers how long it lasts (seconds).
  float step();
  // The check after a step: stop on the prize, stop on a failure, or move to the next cell (and
  // take that step: its length is then stepTime()).
  Check check();

  // The draw reply: success with the stop cell, or a failure.
  void replyArrived(bool success, int32_t stopCell);

  [[nodiscard]] int32_t count() const { return count_; }
  [[nodiscard]] int32_t startCount() const { return startCount_; }
  void setStartCount(int32_t cell) { startCount_ = cell; }
  [[nodiscard]] float stepTime() const { return time_; }
  [[nodiscard]] bool isSpeedChange() const { return isSpeedChange_; }
  [[nodiscard]] int32_t needSpeedDown() const { return needSpeedDown_; }
  [[nodiscard]] int32_t stopLoc() const { return stopLoc_; }
  [[nodiscard]] bool isRequestComplete() const { return isRequestComplete_; }
  [[nodiscard]] bool isRequestSuccess() const { return isRequestSuccess_; }
  [[nodiscard]] int32_t cellCount() const { return cellCount_; }

 private:
  int32_t cellCount_;
  int32_t count_ = 0;
  // A board starts its first draw at cell 1; then where the last draw stopped.
  int32_t startCount_ = 1;
  float time_ = kFirstStepTime;
  bool isSpeedChange_ = false;
  int32_t needSpeedChange_ = kFastSteps;
  int32_t needSpeedDown_ = 0;
  int32_t stopLoc_ = 0;
  bool isRequestComplete_ = false;
  bool isRequestSuccess_ = false;
};
