#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "platform/Mutex.h"

class SendMessageItem;

// How many received chat lines were dropped unseen, by the board they were for.
struct SkippedChatLines {
  size_t publicLines = 0;
  size_t privateLines = 0;
};

// Received chat lines on their way from a session's thread to the main thread. A room can send
// lines faster than its boards show them; one main-loop task per line would queue without bound
// and delay every other task of the main thread behind them. Here at most kMaxWaiting lines wait:
// a line past that drops the oldest one, and what was dropped is handed over first, ahead of the
// lines after the gap, so the boards can mark where they skipped. The main thread takes at most
// kLinesPerTurn lines per turn of its run loop; the rest wait for a later turn, so whatever else
// was posted meanwhile runs in between.
//
// push() from any thread (in practice the session's own); the deliveries run on the main thread,
// in the order the lines were pushed. The inbox is shared: a turn already posted holds it weakly,
// so nothing is delivered once its owner let it go.
class ChatLineInbox : public std::enable_shared_from_this<ChatLineInbox> {
 public:
  // About 1 KB a line at most: the waiting lines stay under a quarter of a megabyte.
  static constexpr size_t kMaxWaiting = 200;
  // A board shows a line in about 3 ms: a turn of 4 keeps each of the main thread's other tasks
  // (a purchase takes a dozen of them) waiting some 12 ms at most, however fast lines come.
  static constexpr size_t kLinesPerTurn = 4;

  struct Delivery {
    std::function<void(const SkippedChatLines& skipped)> skipped;
    std::function<void(std::shared_ptr<const SendMessageItem> line)> line;
  };
  struct Counts {
    size_t arrived = 0;  // every line pushed
    size_t dropped = 0;  // of them, dropped unseen
    size_t waiting = 0;  // waiting now
  };

  static std::shared_ptr<ChatLineInbox> make(Delivery delivery);
  ChatLineInbox(const ChatLineInbox&) = delete;
  ChatLineInbox& operator=(const ChatLineInbox&) = delete;

  void push(std::shared_ptr<const SendMessageItem> line);
  [[nodiscard]] Counts counts() const;

 private:
  explicit ChatLineInbox(Delivery delivery);
  // One turn on the main thread: the skip first, then up to kLinesPerTurn lines.
  void deliverTurn();

  const Delivery delivery_;
  mutable platform::Mutex mutex_;
  std::deque<std::shared_ptr<const SendMessageItem>> waiting_ GUARDED_BY(mutex_);
  SkippedChatLines skipped_ GUARDED_BY(mutex_);
  Counts counts_ GUARDED_BY(mutex_);
  bool turnPosted_ GUARDED_BY(mutex_) = false;
};
