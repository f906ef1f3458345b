/*
 * Answers a product query in one task on the main loop, which sorts the requested ids into offered
 * products and invalid ids by asking the payment queue, then calls the delegate.
 */
#include "platform/SKProductsRequest.h"

#include "platform/RunLoop.h"
#include "platform/SKPaymentQueue.h"

namespace platform {

namespace {
bool g_failNext = false;
}  // namespace

std::shared_ptr<SKProductsRequest> SKProductsRequest::initWithProductIdentifiers(std::set<std::string> identifiers) {
  return std::make_shared<SKProductsRequest>(std::move(identifiers));
}

void SKProductsRequest::failNextRequestForTesting() { g_failNext = true; }

void SKProductsRequest::start() {
  // Taken and cleared here, not in the posted task, so one start() uses up the flag even when
  // several requests are queued.
  const bool fail = g_failNext;
  g_failNext = false;
  // The captured pointer keeps the request alive until the task runs; a cancel() before then
  // empties the delegate and the task ends silently.
  RunLoop::main().postAsync([self = shared_from_this(), fail] {
    const auto delegate = self->delegate_.lock();
    if (!delegate) return;
    if (fail) {
      delegate->requestDidFailWithError(*self, SKError{SKErrorCode::kUnknown, "Cannot connect to iTunes Store"});
      return;
    }
    SKProductsResponse response;
    for (const auto& id : self->identifiers_) {
      if (auto product = SKPaymentQueue::defaultQueue().offeredProduct(id)) {
        response.products.push_back(*product);
      } else {
        response.invalidProductIdentifiers.push_back(id);
      }
    }
    delegate->productsRequestDidReceiveResponse(*self, response);
  });
}

}  // namespace platform
