#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Mutex.h"

namespace platform {

// The usage-analytics client: records named events and page views and writes each one
// to the log. Safe from any thread.
class Analytics {
 public:
  struct Record {
    enum class Kind { Event, PageBegin, PageEnd } kind;
    std::string name;
    std::map<std::string, std::string> attributes;
  };

  static Analytics& shared();

  void event(const std::string& name, const std::map<std::string, std::string>& attributes = {});
  void beginLogPageView(const std::string& page);
  void endLogPageView(const std::string& page);

  std::vector<Record> records() const;
  void clear();

 private:
  void add(Record record);

  mutable platform::Mutex mutex_;
  std::vector<Record> records_ GUARDED_BY(mutex_);
};

}  // namespace platform
