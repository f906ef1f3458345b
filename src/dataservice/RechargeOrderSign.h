#pragma once

#include <string>
#include <vector>

// The "sign" of the payment order requests: the MD5 (32 lower-case hexadecimal digits)
// of the order's fields joined by "|" with the private signing text as the last field.
//
// The signing text is a deployment setting, never part of the source: the environment's
// KUV_ORDER_SIGNING_TEXT, else the first line of the file named by KUV_ORDER_SIGNING_FILE,
// read on first use; setSigningConstant() replaces it (the app's loopback service, tests).
// It is a secret: never logged, never shown. Without one, orders cannot be signed
// (signWithFields answers "").
class RechargeOrderSign {
 public:
  static std::string signWithFields(const std::vector<std::string>& fields);

  static bool hasSigningConstant();
  static std::string signingConstant();
  static void setSigningConstant(const std::string& constant);
};
