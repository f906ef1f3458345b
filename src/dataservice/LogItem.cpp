/*
 * Stamps a new usage record with a copy of the common request headers and the current wall-clock
 * time.
 */
#include "dataservice/LogItem.h"

#include <chrono>

#include "dataservice/NetConfiguration.h"

// The cast drops any fraction of a millisecond, so 1.5009 s after the epoch gives 1500. The system
// clock can be set back, so later records may carry smaller stamps.
int64_t LogItem::getCurrTimeInterval() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LogItem LogItem::makeWithCommonHeaders() {
  // One copy is read for all fields, so a header change halfway through cannot mix old and new
  // values.
  const StringDict headers = NetConfiguration::sharedNetConfig().commonRequestHeaders();
  LogItem item;
  item.did = headers.valueOr("did");
  item.netType = headers.valueOr("network");
  item.mobile = headers.valueOr("mobile");
  item.systemVersion = headers.valueOr("sv");
  item.appVersion = headers.valueOr("version");
  item.timestamp = std::to_string(getCurrTimeInterval());
  item.channelid = headers.valueOr("channel");
  item.language = headers.valueOr("language");
  item.oemid = headers.valueOr("oemid");
  item.grayscale = headers.valueOr("gs");
  return item;
}
