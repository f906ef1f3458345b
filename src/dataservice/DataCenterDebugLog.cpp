/*
 * Formats a printf-style line and writes it as a warning when the scheduler's level allows it, and
 * shortens URLs for logging.
 */
#include "dataservice/DataCenterDebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "dataservice/NetworkManager.h"
#include "platform/Log.h"

void DataCenterDebugLog(int level, const char* format, ...) {
  if (NetworkManager::debugLogLevel() < level) return;
  va_list args;
  va_start(args, format);
  // The measuring pass uses up the list it is given, so it gets a copy and args stays fresh for
  // the real formatting.
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // One byte is added for the terminator; a failed measurement leaves room for that alone.
  std::vector<char> text(static_cast<size_t>(size > 0 ? size : 0) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  platform::Log::write(platform::Log::Level::Warn, "[DataCenter debugLog]:%s", text.data());
}

std::string redactedUrl(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  if (const auto pos = out.find("mcheck="); pos != std::string::npos) out = out.substr(0, pos + 7) + "***";
  return out;
}
