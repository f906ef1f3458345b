#include "media/FFmpegLog.h"

#include <cstdarg>
#include <mutex>
#include <string_view>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/Log.h"

namespace {

platform::Log::Level HouseLevel(int level) {
  return level <= AV_LOG_FATAL ? platform::Log::Level::Error : platform::Log::Level::Debug;
}

void OnFFmpegMessage(void* avclass, int level, const char* format, va_list args) {
  if (level > AV_LOG_WARNING) return;  // info, verbose and debug chatter stay out
  const platform::Log::Level house = HouseLevel(level);
  if (!platform::Log::enabled(house)) return;
  // FFmpeg may split one line over several calls; the prefix ("[h264 @ 0x...]") goes on the
  // first part of each line, which this per-thread flag tracks as FFmpeg's own printer does.
  thread_local int printPrefix = 1;
  char line[1024];
  va_list copy;
  va_copy(copy, args);
  const int written = av_log_format_line2(avclass, level, format, copy, line, sizeof line, &printPrefix);
  va_end(copy);
  if (written <= 0) return;
  std::string_view text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return;
  platform::Log::write(house, "ffmpeg: %.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace

void RouteFFmpegLogToHouseLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(OnFFmpegMessage); });
}
