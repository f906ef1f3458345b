/*
 * Holds the process-wide screen makers and the recharge settings, the latter read from the
 * environment once, on first use.
 */
#include "recharge/RechargeScreens.h"

#include <cstdlib>
#include <sstream>

RechargeScreens& RechargeScreens::shared() {
  static RechargeScreens screens;
  return screens;
}

RechargeSettings& RechargeSettings::shared() {
  static RechargeSettings settings = [] {
    RechargeSettings s;
    if (const char* phone = std::getenv("KUV_SERVICE_TELEPHONE")) s.serviceTelephone = phone;
    // An empty room id keeps the default, whereas an empty telephone number is accepted.
    if (const char* room = std::getenv("KUV_SERVICE_ROOM_ID"); room && *room) s.serviceRoomId = room;
    if (const char* hosts = std::getenv("KUV_PAYMENT_RETURN_HOSTS")) {
      std::stringstream list(hosts);
      for (std::string host; std::getline(list, host, ',');) {
        // "a,,b" gives two hosts; spaces around a name are kept.
        if (!host.empty()) s.paymentReturnHosts.push_back(host);
      }
    }
    return s;
  }();
  return settings;
}
