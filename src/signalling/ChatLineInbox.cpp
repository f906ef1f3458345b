/*
 * Carries received chat lines to the main thread by wrapping a bounded inbox, and tallies each
 * dropped line as private or public.
 */
#include "signalling/ChatLineInbox.h"

#include "signalling/SendMessageItem.h"

std::shared_ptr<ChatLineInbox> ChatLineInbox::make(Delivery delivery) {
  return std::shared_ptr<ChatLineInbox>(new ChatLineInbox(std::move(delivery)));
}

ChatLineInbox::ChatLineInbox(Delivery delivery)
    : inbox_(Inbox::make({.maxWaiting = kMaxWaiting, .perTurn = kLinesPerTurn},
                         {.tally =
                              [](SkippedChatLines& gap, const std::shared_ptr<const SendMessageItem>& dropped) {
                                ++(dropped->isPrivate ? gap.privateLines : gap.publicLines);
                              },
                          .skipped = std::move(delivery.skipped),
                          .item = std::move(delivery.line)})) {}

void ChatLineInbox::push(std::shared_ptr<const SendMessageItem> line) {
  // A null line is ignored here, so the tally above can read isPrivate from whatever it is handed.
  if (line) inbox_->push(std::move(line));
}
