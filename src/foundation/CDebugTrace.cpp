/*
 * Builds one trace line in a fixed buffer and writes it to the enabled sinks. BeginTrace adds the
 * prefixes, the stream operators append values through Append or AppendFormat, and EndTrace writes
 * the result. Both append helpers keep length_ below kLineSize and the text terminated, which
 * later appends rely on. The option bits are read separately at the start and the end, so a change
 * in between affects only the sinks.
 */
#include "foundation/CDebugTrace.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

std::atomic<int> CDebugTrace::mnLogLevel{3};
std::atomic<unsigned int> CDebugTrace::muTraceOptions{kTraceTime};
char CDebugTrace::mszLogFileName[CDebugTrace::kFileNameSize] = {};

CDebugTrace CDebugTrace::BeginTrace(int level, const char* file, int line) {
  CDebugTrace trace;
  const unsigned int options = muTraceOptions.load(std::memory_order_relaxed);
  if (options & kTraceTime) {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    trace.AppendFormat("%02d:%02d:%02d:%03d ", local.tm_hour, local.tm_min, local.tm_sec,
                       static_cast<int>(now.tv_usec / 1000));
  }
  if (options & kTraceLevel) trace.AppendFormat("%d ", level);
  if (options & kTraceSource) {
    trace << file;
    trace.AppendFormat("( %d ) ", line);
  }
  return trace;
}

void CDebugTrace::EndTrace(const CDebugTrace& line) {
  const unsigned int options = muTraceOptions.load(std::memory_order_relaxed);
  if (options & kTraceStdout) {
    fwrite(line.text_, 1, line.length_, stdout);
    fflush(stdout);
  }
  // A name shorter than two characters counts as no log file.
  if ((options & kTraceLogFile) && strnlen(mszLogFileName, kFileNameSize) >= 2) {
    if (FILE* f = fopen(mszLogFileName, "a")) {
      fwrite(line.text_, 1, line.length_, f);
      fclose(f);
    }
  }
}

void CDebugTrace::Append(const char* data, size_t size) {
  // One byte stays reserved for the terminator, so a full line holds 4095 characters and further
  // text is dropped.
  const size_t room = kLineSize - 1 - length_;
  if (size > room) size = room;
  memcpy(text_ + length_, data, size);
  length_ += size;
  text_[length_] = '\0';
}

void CDebugTrace::AppendFormat(const char* format, ...) {
  const size_t room = kLineSize - length_;  // includes the terminator
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(text_ + length_, room, format, args);
  va_end(args);
  // After a formatting error the old end is terminated again, so the line stays as it was.
  if (n < 0) {
    text_[length_] = '\0';
    return;
  }
  // vsnprintf returns the length the full text would have had, not what fitted. With room 10 and n
  // 25, only 9 characters were stored, so length_ grows by 9.
  length_ += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
}

CDebugTrace& CDebugTrace::operator<<(char value) {
  Append(&value, 1);
  return *this;
}
CDebugTrace& CDebugTrace::operator<<(short value) {
  AppendFormat("%d", value);
  return *this;
}
CDebugTrace& CDebugTrace::operator<<(unsigned short value) {
  AppendFormat("%u", value);
  return *this;
}
CDebugTrace& CDebugTrace::operator<<(int value) {
  AppendFormat("%d", value);
  return *this;
}
CDebugTrace& CDebugTrace::operator<<(unsigned int value) {
  AppendFormat("%u", value);
  return *this;
}
CDebugTrace& CDebugTrace::operator<<(long value) {
  AppendFormat("%ld", value);
  return *this;
}
CDebugTrace& CDebugTrace::operator<<(unsigned long value) {
  AppendFormat("%lu", value);
  return *this;
}
CDebugTrace& CDebugTrace::operator<<(long long value) {
  AppendFormat("%lld", value);
  return *this;
}
CDebugTrace& CDebugTrace::operator<<(const char* text) {
  if (text == nullptr) text = "NULL";
  Append(text, strlen(text));
  return *this;
}
