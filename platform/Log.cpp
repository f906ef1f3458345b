/*
 * Formats each log line in full, then hands it to the installed sink or, without one, writes it to
 * stderr. The printf-style entry points all funnel into writeV, which drops lines below the
 * threshold, formats the text, prefixes local time and level, and only then locks the shared
 * output. The threshold is an atomic outside that lock, so checking it never waits for a line
 * being written.
 */
#include "platform/Log.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/Mutex.h"

namespace platform {
namespace {

std::atomic<int> gThreshold{static_cast<int>(Log::Level::Info)};

struct Output {
  platform::Mutex mutex;
  Log::Sink sink GUARDED_BY(mutex);
};

// Constructed on first use, so a log call made during another file's static initialization still
// finds a live mutex and sink.
Output& output() {
  static Output out;
  return out;
}

const char* levelName(Log::Level level) {
  switch (level) {
    case Log::Level::Debug:
      return "DEBUG";
    case Log::Level::Info:
      return "INFO";
    case Log::Level::Warn:
      return "WARN";
    case Log::Level::Error:
      return "ERROR";
  }
  return "?";
}

std::string timestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  // The part past the whole second: 5123 ms since the epoch leaves 123, printed as ".123".
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&secs, &local);
  char buf[40];
  // For a four-digit year n is 19, so the milliseconds overwrite the terminator at buf[19] and
  // have 21 bytes left.
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(millis));
  return buf;
}

void writeV(Log::Level level, const char* format, va_list args) {
  if (!Log::enabled(level)) return;
  std::string message(256, '\0');
  va_list copy;
  // Formatting consumes a va_list, so the first pass uses a copy and leaves args intact for a
  // second.
  va_copy(copy, args);
  const int needed = std::vsnprintf(message.data(), message.size(), format, copy);
  va_end(copy);
  if (needed < 0) return;
  // The count excludes the terminator: 255 characters fit the 256 bytes, while 256 need a second
  // pass into 257.
  if (static_cast<size_t>(needed) >= message.size()) {
    message.resize(static_cast<size_t>(needed) + 1);
    std::vsnprintf(message.data(), message.size(), format, args);
  }
  message.resize(static_cast<size_t>(needed));

  std::string line = timestamp() + " " + levelName(level) + " " + message;
  Output& out = output();
  platform::MutexLock lock(out.mutex);
  if (out.sink) {
    out.sink(level, line);
    return;
  }
  line.push_back('\n');
  // One write per line so that lines from several processes sharing stderr do not interleave.
  size_t done = 0;
  // A write may take only part of the line, so the next one resumes after the bytes already taken.
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void Log::setThreshold(Level level) { gThreshold.store(static_cast<int>(level)); }

Log::Level Log::threshold() { return static_cast<Level>(gThreshold.load()); }

bool Log::enabled(Level level) { return static_cast<int>(level) >= gThreshold.load(); }

void Log::setSink(Sink sink) {
  Output& out = output();
  platform::MutexLock lock(out.mutex);
  out.sink = std::move(sink);
}

// A macro because va_start must run inside the variadic function itself, naming its last fixed
// parameter.
#define KUV_LOG_FORWARD(level) \
  va_list args;                \
  va_start(args, format);      \
  writeV(level, format, args); \
  va_end(args)

void Log::write(Level level, const char* format, ...) { KUV_LOG_FORWARD(level); }
void Log::debug(const char* format, ...) { KUV_LOG_FORWARD(Level::Debug); }
void Log::info(const char* format, ...) { KUV_LOG_FORWARD(Level::Info); }
void Log::warn(const char* format, ...) { KUV_LOG_FORWARD(Level::Warn); }
void Log::error(const char* format, ...) { KUV_LOG_FORWARD(Level::Error); }

#undef KUV_LOG_FORWARD

}  // namespace platform
