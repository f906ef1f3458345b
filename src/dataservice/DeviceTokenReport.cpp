#include "dataservice/DeviceTokenReport.h"

#include <memory>

#include "dataservice/LiveRoomRequests.h"

void sendDeviceTokenReport(const DeviceTokenReport& report) {
  // Reports go out for the whole run, so they need a target that lives as long.
  static const auto target = std::make_shared<int>(0);
  LiveRoomRequests::sendDeviceToken(
      report.token, report.tokenType, report.loginType, target, [](const ResponsePtr&) {}, [](const ResponsePtr&) {});
}
