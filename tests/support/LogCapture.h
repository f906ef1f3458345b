#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace testsupport {

// Collects every log line (from Debug up) while it lives, then restores stderr and the
// previous threshold.
class LogCapture {
 public:
  LogCapture() : previous_(platform::Log::threshold()) {
    platform::Log::setThreshold(platform::Log::Level::Debug);
    platform::Log::setSink([this](platform::Log::Level, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() {
    platform::Log::setSink({});
    platform::Log::setThreshold(previous_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // True when some line contains `text`.
  bool contains(const std::string& text) const {
    for (const auto& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  platform::Log::Level previous_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testsupport
