// The hand-over of received chat lines to the main thread: bounded in a flood, the gap reported
// ahead of the lines after it, and a bounded number of lines per turn of the main loop.
#include "signalling/ChatLineInbox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/TestMainLoop.h"
#include "signalling/SendMessageItem.h"

namespace roomtest {
namespace {

std::shared_ptr<const SendMessageItem> chatLine(size_t n, bool isPrivate = false) {
  auto item = std::make_shared<SendMessageItem>();
  item->message = std::to_string(n);
  item->isPrivate = isPrivate;
  return item;
}

// What the main thread was handed, in order: "skip <public>/<private>" or the line's text.
struct Received {
  std::vector<std::string> events;
  std::shared_ptr<ChatLineInbox> inbox = ChatLineInbox::make(
      {.skipped =
           [this](const SkippedChatLines& s) {
             events.push_back("skip " + std::to_string(s.publicLines) + "/" + std::to_string(s.privateLines));
           },
       .line = [this](std::shared_ptr<const SendMessageItem> line) { events.push_back(line->message); }});
};

TEST(ChatLineInbox, AFloodKeepsOnlyTheNewestLinesAndReportsTheGapBeforeThem) {
  platform::TestMainLoop loop;
  Received received;
  constexpr size_t kSent = 5000;
  // From another thread, as the session pushes; every tenth line is private.
  std::thread session([&] {
    for (size_t n = 1; n <= kSent; ++n) {
      received.inbox->push(chatLine(n, n % 10 == 0));
      EXPECT_LE(received.inbox->counts().waiting, ChatLineInbox::kMaxWaiting);
    }
  });
  session.join();
  const auto counts = received.inbox->counts();
  EXPECT_EQ(counts.arrived, kSent);
  EXPECT_EQ(counts.dropped, kSent - ChatLineInbox::kMaxWaiting);
  EXPECT_EQ(counts.waiting, ChatLineInbox::kMaxWaiting);
  loop.runUntilIdle();
  ASSERT_EQ(received.events.size(), ChatLineInbox::kMaxWaiting + 1);
  // 4800 dropped: lines 1..4800, of which every tenth was private.
  EXPECT_EQ(received.events.front(), "skip 4320/480");
  for (size_t i = 1; i < received.events.size(); ++i) {
    EXPECT_EQ(received.events[i], std::to_string(kSent - ChatLineInbox::kMaxWaiting + i));
  }
  EXPECT_EQ(received.inbox->counts().waiting, 0u);

  // After the flood, lines pass one by one again, without a gap.
  received.events.clear();
  received.inbox->push(chatLine(kSent + 1));
  loop.runUntilIdle();
  EXPECT_EQ(received.events, std::vector<std::string>{std::to_string(kSent + 1)});
}

TEST(ChatLineInbox, WorkPostedMeanwhileRunsBetweenTurnsOfLines) {
  platform::TestMainLoop loop;
  Received received;
  for (size_t n = 1; n <= ChatLineInbox::kMaxWaiting; ++n) received.inbox->push(chatLine(n));
  // Say, the answer of a purchase, arriving while the lines wait.
  size_t linesBeforeIt = 0;
  platform::RunLoop::main().postAsync([&] { linesBeforeIt = received.events.size(); });
  loop.runUntilIdle();
  EXPECT_EQ(linesBeforeIt, ChatLineInbox::kLinesPerTurn);
  EXPECT_EQ(received.events.size(), ChatLineInbox::kMaxWaiting);
  EXPECT_EQ(received.events.back(), std::to_string(ChatLineInbox::kMaxWaiting));
}

TEST(ChatLineInbox, NothingIsDeliveredOnceTheOwnerLetItGo) {
  platform::TestMainLoop loop;
  Received received;
  received.inbox->push(chatLine(1));
  received.inbox.reset();
  loop.runUntilIdle();
  EXPECT_TRUE(received.events.empty());
}

}  // namespace
}  // namespace roomtest
