#pragma once

#include <chrono>
#include <functional>

// Where the data service hands its work: the main run loop for every completion a
// caller sees, and the shared background pool for store requests and cache reads.
class Dispatch {
 public:
  // Posts to the main thread; never runs inline, even when called on it.
  static void toMain(std::function<void()> task);
  // Runs on the main thread: inline when already there, else posted without waiting.
  static void onMain(std::function<void()> task);
  // Runs on a thread of the shared default-priority background pool.
  static void toBackground(std::function<void()> task);
  static bool isMainThread();
};
