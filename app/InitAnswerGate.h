#pragma once

#include <functional>
#include <utility>
#include <vector>

// Holds the init answer back while the walk looks at the splash (on a loopback service the
// answer comes before a window has drawn its first frame, and the splash goes with it), then
// lets it through in the order it came. Not held, it passes at once. Main thread only.
class InitAnswerGate {
 public:
  explicit InitAnswerGate(bool held) : held_(held) {}

  void pass(std::function<void()> answer) {
    if (held_) {
      waiting_.push_back(std::move(answer));
      return;
    }
    answer();
  }

  void release() {
    if (!held_) return;
    held_ = false;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& answer : waiting) answer();
  }

 private:
  bool held_;
  std::vector<std::function<void()>> waiting_;
};
