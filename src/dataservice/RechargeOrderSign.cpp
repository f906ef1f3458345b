/*
 * Signs payment orders with a text that is loaded once and then shared by all callers. The first
 * request for it reads the settings under the mutex and keeps the result; signing works on a copy,
 * so the hash is computed without holding the lock.
 */
#include "dataservice/RechargeOrderSign.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include "foundation/MD5Extended.h"
#include "platform/Log.h"
#include "platform/Mutex.h"

namespace {

platform::Mutex g_signMutex;
std::optional<std::string> g_signingText GUARDED_BY(g_signMutex);  // none until read from the settings

std::string signingTextFromSettings() {
  // An empty variable counts as unset, so the file is tried next.
  if (const char* text = std::getenv("KUV_ORDER_SIGNING_TEXT"); text && *text) return text;
  if (const char* file = std::getenv("KUV_ORDER_SIGNING_FILE"); file && *file) {
    std::ifstream in(file);
    std::string line;
    if (in && std::getline(in, line)) {
      // getline removes only the line feed; a carriage return left from a Windows line end would
      // change every signature.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    platform::Log::error("orders: the signing text file cannot be read");
  }
  return "";
}

}  // namespace

std::string RechargeOrderSign::signingConstant() {
  platform::MutexLock lock(g_signMutex);
  // An empty result is kept too, so later changes to the settings are not noticed.
  if (!g_signingText) g_signingText = signingTextFromSettings();
  return *g_signingText;
}

bool RechargeOrderSign::hasSigningConstant() { return !signingConstant().empty(); }

void RechargeOrderSign::setSigningConstant(const std::string& constant) {
  platform::MutexLock lock(g_signMutex);
  g_signingText = constant;
}

std::string RechargeOrderSign::signWithFields(const std::vector<std::string>& fields) {
  const std::string secret = signingConstant();
  if (secret.empty()) {
    platform::Log::error("orders: no signing text is set (KUV_ORDER_SIGNING_TEXT or KUV_ORDER_SIGNING_FILE)");
    return "";
  }
  std::string text;
  // Each field is followed by "|", so the fields "a" and "b" give "a|b|" before the signing text.
  // Their order matters and must match what the receiver hashes.
  for (const auto& field : fields) text += field + "|";
  text += secret;
  return md5Hash(text);
}
