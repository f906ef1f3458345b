// The push-token report of TokenManager: tells the service which push token this device
// holds and under which kind of login. The outcome is not acted on.
#include "dataservice/DataCenter.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/TokenManager.h"

void TokenManager::sendDeviceTokenWithLoginType(const std::string& loginType) {
  // The credential keeper lives for the whole run, so its reports need a target that does too.
  static const auto target = std::make_shared<int>(0);
  const std::string stored = deviceToken();
  const std::string token = stored.empty() ? std::string("0") : stored;
  LiveRoomRequests::sendDeviceToken(
      token, deviceTokenType(), loginType, target, [](const ResponsePtr&) {}, [](const ResponsePtr&) {});
}
