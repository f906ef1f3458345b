#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Levelled log lines, by default to stderr. Safe from any thread: each line is written whole.
//
// Never pass a secret (password, token, key, keychain value) to the log, not even in part:
// name the item instead ("keychain item for service S could not be written").
class Log {
 public:
  enum class Level { Debug = 0, Info = 1, Warn = 2, Error = 3 };

  // Receives each line that passes the threshold, without the trailing newline.
  using Sink = std::function<void(Level level, std::string_view line)>;

  Log() = delete;

  // Lines below `level` are dropped. The default threshold is Info.
  static void setThreshold(Level level);
  static Level threshold();

  // True when a line at `level` would be written; lets callers skip costly formatting.
  static bool enabled(Level level);

  // Formats like printf and writes one line "YYYY-MM-DD HH:MM:SS.mmm LEVEL text".
  static void write(Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));
  static void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // Sends lines to `sink` instead of stderr (tests capture lines this way); an empty sink
  // restores stderr. The sink is called under the log's lock and must not log itself.
  static void setSink(Sink sink);
};

}  // namespace platform
