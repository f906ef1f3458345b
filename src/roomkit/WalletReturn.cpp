#include "roomkit/WalletReturn.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"
#include "platform/PaymentKits.h"

namespace {
constexpr char kFinishedNotification[] = "kAlipayRechargeFinishedNotification";
// The wallet's return address: the client's wallet scheme and the host "safepay".
constexpr char kReturnPrefix[] = "kuvkuv-alipay://safepay";
}  // namespace

bool handleWalletReturnURL(const std::string& url) {
  KUV_ASSERT_MAIN_THREAD();
  const std::string prefix = kReturnPrefix;
  if (url.compare(0, prefix.size(), prefix) != 0) return false;
  if (url.size() > prefix.size() && url[prefix.size()] != '/' && url[prefix.size()] != '?') return false;
  platform::Notification notification;
  notification.name = kFinishedNotification;
  if (const auto result = platform::AlipayWalletKit::resultFromReturnURL(url)) {
    const auto status = result->find("resultStatus");
    platform::Log::info("wallet return: resultStatus %s", status == result->end() ? "(none)" : status->second.c_str());
    notification.object = *result;
  } else {
    platform::Log::info("wallet return: no result");
  }
  platform::NotificationCenter::defaultCenter().post(notification);
  return true;
}
