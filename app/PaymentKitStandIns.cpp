/*
 * Gives both payment kits the same pair of callbacks: confirm, which asks in a dialog or agrees at
 * once, and settle, which requests the order's notify address. The order string is parsed once for
 * the summary and again for the settlement. That request blocks a queue of its own, and its
 * outcome is posted back to the main loop.
 */
#include "PaymentKitStandIns.h"

#include <map>
#include <memory>
#include <string>

#include "dataservice/CustomFormRequest.h"
#include "platform/DispatchQueue.h"
#include "platform/Log.h"
#include "platform/PaymentKits.h"
#include "platform/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/desktop/GtkKitConfirmer.h"

namespace {

// The fields of a kit's order string ("k=v&k=v").
std::map<std::string, std::string> orderFields(const std::string& order) {
  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start < order.size()) {
    // After the last '&' find() gives npos, which min() turns into the string's length; start then
    // passes the end and the loop stops.
    const size_t end = std::min(order.find('&', start), order.size());
    const std::string pair = order.substr(start, end - start);
    // Only the first '=' splits, so "a=b=c" stores "b=c" under "a". A pair without '=' is dropped,
    // and a repeated key keeps its last value.
    if (const auto eq = pair.find('='); eq != std::string::npos) fields[pair.substr(0, eq)] = pair.substr(eq + 1);
    start = end + 1;
  }
  return fields;
}

std::string summaryOf(const std::string& order) {
  const auto fields = orderFields(order);
  const auto field = [&](const char* key) {
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  };
  return field("subject") + "  ￥" + field("total_fee");
}

// Tells the provider's notify address that the order was paid, off the main thread; `done` runs on
// the main thread with whether the provider took it.
void settle(const std::string& order, std::function<void(bool)> done) {
  const auto fields = orderFields(order);
  const auto notify = fields.find("notify_url");
  const auto tradeNo = fields.find("out_trade_no");
  if (notify == fields.end() || tradeNo == fields.end()) {
    // Without both fields no request is made, and the answer comes before settle() returns.
    done(false);
    return;
  }
  // Static, so the queue outlives the call and serves all settlements.
  static platform::DispatchQueue queue("kit-settlement");
  const std::string url = notify->second + "?out_trade_no=" + tradeNo->second;
  queue.async([url, done = std::move(done)] {
    auto request = CustomFormRequest::requestWithURL(url, 0, 10);
    request->startSynchronous();
    // Three things must hold: no transport failure, status 200, and this exact text in the body.
    const bool paid = request->failure() == CustomFormRequest::Failure::None && request->responseStatusCode() == 200 &&
                      request->responseData().find("\"state\":\"0\"") != std::string::npos;
    platform::RunLoop::main().postAsync([done, paid] { done(paid); });
  });
}

}  // namespace

void installPaymentKitStandIns(bool askAtWindow) {
  platform::KitStandIn standIn;
  if (askAtWindow) {
    standIn.confirm = [](const std::string& kit, const std::string& order, std::function<void(bool)> decide) {
      platform::ui::desktop::confirmKitPayment(kit, summaryOf(order), std::move(decide));
    };
  } else {
    standIn.confirm = [](const std::string& kit, const std::string& order, const std::function<void(bool)>& decide) {
      platform::Log::info("%s: paying %s", kit.c_str(), summaryOf(order).c_str());
      decide(true);
    };
  }
  standIn.settle = [](const std::string&, const std::string& order, std::function<void(bool)> done) {
    settle(order, std::move(done));
  };
  platform::AlipayWalletKit::setShared(platform::makeStandInWalletKit(standIn));
  platform::UPPayPlugin::setShared(platform::makeStandInCardPlugin(standIn));
  // The wallet app counts as installed.
  platform::ui::Application::shared().setUrlOpener(
      {.canOpenURL = [](const std::string& url) { return url.rfind("alipay://", 0) == 0; },
       .openURL = [](const std::string&) { return false; }});
}
