/*
 * Writes each usage event and page view to the log and keeps it in memory as a record. The public
 * calls log first, then go through add, which takes the lock just for the append; records and
 * clear take the same lock.
 */
#include "platform/Analytics.h"

#include "platform/Log.h"
#include "platform/Mutex.h"

namespace platform {

Analytics& Analytics::shared() {
  static Analytics instance;
  return instance;
}

void Analytics::event(const std::string& name, const std::map<std::string, std::string>& attributes) {
  std::string line;
  // The map iterates in key order, so equal attributes give equal lines, such as " a=1 b=2".
  for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
  Log::info("analytics event %s%s", name.c_str(), line.c_str());
  add({Record::Kind::Event, name, attributes});
}

void Analytics::beginLogPageView(const std::string& page) {
  Log::info("analytics page begin %s", page.c_str());
  add({Record::Kind::PageBegin, page, {}});
}

void Analytics::endLogPageView(const std::string& page) {
  Log::info("analytics page end %s", page.c_str());
  add({Record::Kind::PageEnd, page, {}});
}

std::vector<Analytics::Record> Analytics::records() const {
  // Returns a copy, so the caller can read it without the lock.
  platform::MutexLock lock(mutex_);
  return records_;
}

void Analytics::clear() {
  platform::MutexLock lock(mutex_);
  records_.clear();
}

void Analytics::add(Record record) {
  platform::MutexLock lock(mutex_);
  records_.push_back(std::move(record));
}

}  // namespace platform
