#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// One diagnostic line of the engine code, built in a fixed buffer and written
// to the sinks chosen by the class-wide option bits. Callers test CanTrace
// first, so a disabled level costs one comparison:
//
//   if (CDebugTrace::CanTrace(3))
//     CDebugTrace::EndTrace(CDebugTrace::BeginTrace(3, __FILE__, __LINE__) << "rtt " << rtt << '\n');
//
// Each line belongs to the call that began it, so threads never share one.
class CDebugTrace {
 public:
  enum : unsigned int {
    kTraceTime = 0x01,     // "hh:mm:ss:mmm " local time
    kTraceLevel = 0x02,    // "<level> "
    kTraceSource = 0x04,   // "<file>( <line> ) "
    kTraceLogFile = 0x08,  // append the line to mszLogFileName
    kTraceStdout = 0x10,   // print the line to standard output
  };
  static constexpr size_t kLineSize = 4096;
  static constexpr size_t kFileNameSize = 512;

  // Highest level traced (3), the option bits (1: time stamp, no sink) and the
  // log file path. Set at start-up; atomics so a change never races a reader.
  static std::atomic<int> mnLogLevel;
  static std::atomic<unsigned int> muTraceOptions;
  static char mszLogFileName[kFileNameSize];

  static bool CanTrace(int level) { return level <= mnLogLevel.load(std::memory_order_relaxed); }

  // A new line holding the prefixes chosen by the option bits.
  static CDebugTrace BeginTrace(int level, const char* file, int line);

  // Writes the line to each enabled sink with one call per sink, so lines of
  // different threads do not mix. A log file that cannot be opened is skipped.
  static void EndTrace(const CDebugTrace& line);

  // Appends; text beyond the buffer is cut (a terminator always remains).
  CDebugTrace& operator<<(char value);
  CDebugTrace& operator<<(short value);
  CDebugTrace& operator<<(unsigned short value);
  CDebugTrace& operator<<(int value);
  CDebugTrace& operator<<(unsigned int value);
  CDebugTrace& operator<<(long value);
  CDebugTrace& operator<<(unsigned long value);
  CDebugTrace& operator<<(long long value);
  CDebugTrace& operator<<(const char* text);  // "NULL" for a null pointer
  CDebugTrace& operator<<(const std::string& text) { return *this << text.c_str(); }

  // The line built so far.
  const char* c_str() const { return text_; }
  size_t length() const { return length_; }

 private:
  CDebugTrace() = default;
  void Append(const char* data, size_t size);
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  char text_[kLineSize] = {};
  size_t length_ = 0;
};
