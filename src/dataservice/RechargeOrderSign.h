#pragma once

#include <string>
#include <vector>

// The "sign" of the payment order requests: the MD5 (32 lower-case hexadecimal digits)
// of the order's fields joined by "|" with the private signing constant as the last
// field. The constant is a setting; it is a secret and is never logged.
class RechargeOrderSign {
 public:
  static std::string signWithFields(const std::vector<std::string>& fields);

  static std::string signingConstant();
  static void setSigningConstant(const std::string& constant);
};
