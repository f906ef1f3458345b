#include "dataservice/RechargeOrderSign.h"

#include <mutex>

#include "foundation/MD5Extended.h"

namespace {
std::mutex g_mutex;
// The built-in value, 11 characters; a deployment sets its own.
std::string g_constant = "kUvPaY2o13!";
}  // namespace

std::string RechargeOrderSign::signingConstant() {
  std::lock_guard lock(g_mutex);
  return g_constant;
}

void RechargeOrderSign::setSigningConstant(const std::string& constant) {
  std::lock_guard lock(g_mutex);
  g_constant = constant;
}

std::string RechargeOrderSign::signWithFields(const std::vector<std::string>& fields) {
  std::string text;
  for (const auto& field : fields) text += field + "|";
  text += signingConstant();
  return md5Hash(text);
}
