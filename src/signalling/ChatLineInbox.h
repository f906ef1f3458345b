#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "signalling/MainThreadInbox.h"

class SendMessageItem;

// How many received chat lines were dropped unseen, by the board they were for.
struct SkippedChatLines {
  size_t publicLines = 0;
  size_t privateLines = 0;
};

// Received chat lines on their way from a session's thread to the main thread: a
// MainThreadInbox (bounded, the gap handed over ahead of the lines after it, a few lines a turn)
// whose gap counts the dropped lines by board.
//
// push() from any thread (in practice the session's own); the deliveries run on the main thread,
// in the order the lines were pushed, and stop once the inbox is let go.
class ChatLineInbox {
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
  using Counts = InboxCounts;

  static std::shared_ptr<ChatLineInbox> make(Delivery delivery);
  ChatLineInbox(const ChatLineInbox&) = delete;
  ChatLineInbox& operator=(const ChatLineInbox&) = delete;

  void push(std::shared_ptr<const SendMessageItem> line);
  [[nodiscard]] Counts counts() const { return inbox_->counts(); }

 private:
  using Inbox = MainThreadInbox<std::shared_ptr<const SendMessageItem>, SkippedChatLines>;
  explicit ChatLineInbox(Delivery delivery);

  const std::shared_ptr<Inbox> inbox_;
};
