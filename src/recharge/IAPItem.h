#pragma once

#include <string>

// One paid purchase whose receipt the service has not confirmed: a row of the receipt table.
struct IAPItem {
  std::string iap_certificate;    // receipt text (base64 when the store's bytes were not UTF-8)
  std::string iap_qvCertificate;  // the service's order number; "" for a purchase no order explains
  std::string iap_timestamp;      // seconds since 1970 when stored, "%f"
  std::string iap_userId;         // who paid
  std::string iap_productId;
  std::string iap_productType;  // "1" coins, "2" red-diamond membership
  std::string iap_transId;      // the store's transaction id

  bool operator==(const IAPItem&) const = default;
};

// An order placed with the service and handed to the store, kept until its payment is stored
// as a row: a paid transaction found unfinished after a crash is matched to it by product.
struct IAPPendingOrder {
  std::string productId;
  std::string orderNo;
  std::string productType;
  std::string userId;
};
