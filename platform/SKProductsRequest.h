#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/SKPaymentTransaction.h"

namespace platform {

class SKProductsRequest;

struct SKProductsResponse {
  std::vector<SKProduct> products;
  std::vector<std::string> invalidProductIdentifiers;
};

class SKProductsRequestDelegate {
 public:
  virtual ~SKProductsRequestDelegate() = default;
  virtual void productsRequestDidReceiveResponse(SKProductsRequest& request, const SKProductsResponse& response) = 0;
  virtual void requestDidFailWithError(SKProductsRequest& request, const SKError& error) = 0;
};

// Asks the store which of some products it offers (SKPaymentQueue::offeredProduct); the answer
// reaches the weakly held delegate on a later turn of the main loop. Main thread only.
class SKProductsRequest : public std::enable_shared_from_this<SKProductsRequest> {
 public:
  static std::shared_ptr<SKProductsRequest> initWithProductIdentifiers(std::set<std::string> identifiers);
  void setDelegate(std::weak_ptr<SKProductsRequestDelegate> delegate) { delegate_ = std::move(delegate); }
  void start();
  void cancel() { delegate_.reset(); }

  // The next started request fails, as when the store cannot be reached (tests).
  static void failNextRequestForTesting();

  explicit SKProductsRequest(std::set<std::string> identifiers) : identifiers_(std::move(identifiers)) {}

 private:
  std::set<std::string> identifiers_;
  std::weak_ptr<SKProductsRequestDelegate> delegate_;
};

}  // namespace platform
