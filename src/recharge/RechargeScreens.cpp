#include "recharge/RechargeScreens.h"

#include <cstdlib>

RechargeScreens& RechargeScreens::shared() {
  static RechargeScreens screens;
  return screens;
}

RechargeSettings& RechargeSettings::shared() {
  static RechargeSettings settings = [] {
    RechargeSettings s;
    if (const char* phone = std::getenv("KUV_SERVICE_TELEPHONE")) s.serviceTelephone = phone;
    if (const char* room = std::getenv("KUV_SERVICE_ROOM_ID"); room && *room) s.serviceRoomId = room;
    return s;
  }();
  return settings;
}
