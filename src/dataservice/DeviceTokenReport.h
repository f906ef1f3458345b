#pragma once

#include <string>

// The push-token report: tells the service which push token this device holds and under which
// kind of login. The outcome is not acted on.
//
// The report is handed its values. The credential keeper (TokenManager) is read by the request
// pipeline for every request's headers and cookies, so it never sends requests itself: the
// user session reads the keeper and hands the values here.
struct DeviceTokenReport {
  std::string token;      // the saved push token; "0" when the device holds none
  std::string tokenType;  // TokenManager::deviceTokenType()
  std::string loginType;  // the kind of login ("0" a guest, a sign-in platform's code)
};

void sendDeviceTokenReport(const DeviceTokenReport& report);
