/*
 * Passes an incoming address through a series of gates and posts the payment result if all let it
 * through. The prefix decides the answer to the caller; the kit's parsing and the waiting
 * payment's verdict decide only whether observers hear of it.
 */
#include "roomkit/WalletReturn.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"
#include "platform/PaymentKits.h"
#include "platform/WalletPaymentWait.h"

namespace {
constexpr char kFinishedNotification[] = "kAlipayRechargeFinishedNotification";
// The wallet's return address: the client's wallet scheme and the host "safepay".
constexpr char kReturnPrefix[] = "kuvkuv-alipay://safepay";
}  // namespace

bool handleWalletReturnURL(const std::string& url) {
  KUV_ASSERT_MAIN_THREAD();
  const std::string prefix = kReturnPrefix;
  if (url.compare(0, prefix.size(), prefix) != 0) return false;
  // The host must end where the prefix does: "safepay", "safepay/" and "safepay?" pass, while
  // "safepayx" is refused.
  if (url.size() > prefix.size() && url[prefix.size()] != '/' && url[prefix.size()] != '?') return false;
  const auto result = platform::AlipayWalletKit::resultFromReturnURL(url);
  if (!result) {
    platform::Log::warn("wallet return without a result: dropped");
    return true;
  }
  const auto status = result->find("resultStatus");
  const char* statusText = status == result->end() ? "(none)" : status->second.c_str();
  // Claimed before posting, so observers never receive a result that the waiting payment did not
  // take.
  const auto verdict = platform::WalletPaymentWait::shared().take(*result);
  if (verdict != platform::WalletPaymentWait::Verdict::kTaken) {
    platform::Log::warn("wallet return (resultStatus %s) dropped: %s", statusText, platform::describe(verdict));
    return true;
  }
  platform::Log::info("wallet return: resultStatus %s", statusText);
  platform::Notification notification;
  notification.name = kFinishedNotification;
  notification.object = *result;
  platform::NotificationCenter::defaultCenter().post(notification);
  return true;
}
