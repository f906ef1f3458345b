#include "media/RtpPacketRing.h"

#include <gtest/gtest.h>

#include "MediaClips.h"

using mediatest::makeDatagram;

namespace {

struct Packet {
  std::vector<uint8_t> bytes;
  CRtpDataFrame frame;
  explicit Packet(uint16_t seq)
      : bytes(makeDatagram(97, false, seq, 1000u + seq * 40u, 5, std::nullopt, {1, 2, 3})),
        frame(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
              static_cast<int>(bytes.size())) {}
};

using Insert = RtpPacketRing::Insert;

}  // namespace

// Outcomes by name in failure messages.
void PrintTo(Insert i, std::ostream* os) {
  static const char* const names[] = {"kStored", "kDuplicate", "kTooFar", "kTooOld", "kRefused", "kReset"};
  *os << names[static_cast<int>(i)];
}

namespace {

// Inserts a list of sequence numbers and returns the outcome of each.
std::vector<Insert> putAll(RtpPacketRing& ring, const std::vector<int>& seqs, uint16_t lastRead = 0) {
  std::vector<Insert> out;
  for (int s : seqs) {
    Packet p(static_cast<uint16_t>(s));
    bool wasEmpty = false;
    int discarded = 0;
    out.push_back(ring.Put(p.frame, lastRead, wasEmpty, discarded));
  }
  return out;
}

// The ring from read to write index: sequence numbers of filled slots, -1 for gaps.
std::vector<int> contents(RtpPacketRing& ring) {
  std::vector<int> out;
  for (int i = ring.ReadIndex(); i != ring.WriteIndex(); i = ring.Wrap(i + 1)) {
    out.push_back(ring.State(i) == RtpPacketRing::kFilled ? ring.Slot(i).GetSequenceNumber() : -1);
  }
  return out;
}

}  // namespace

TEST(RtpPacketRing, InsertionTable) {
  struct Case {
    const char* name;
    std::vector<int> seqs;
    std::vector<Insert> results;
    std::vector<int> ring;
  };
  const std::vector<Case> cases = {
      {"late packet fills its gap", {10, 12, 11}, {Insert::kStored, Insert::kStored, Insert::kStored}, {10, 11, 12}},
      {"same packet twice", {10, 10}, {Insert::kStored, Insert::kDuplicate}, {10}},
      {"late duplicate of a filled slot",
       {10, 11, 12, 11},
       {Insert::kStored, Insert::kStored, Insert::kStored, Insert::kDuplicate},
       {10, 11, 12}},
      {"jump of 19 leaves 18 gaps", {10, 29}, {Insert::kStored, Insert::kStored}, {10, -1, -1, -1, -1, -1, -1,
                                                                                   -1, -1, -1, -1, -1, -1, -1,
                                                                                   -1, -1, -1, -1, -1, 29}},
      {"sequence wraps",
       {65534, 65535, 0, 1},
       {Insert::kStored, Insert::kStored, Insert::kStored, Insert::kStored},
       {65534, 65535, 0, 1}},
  };
  for (const auto& c : cases) {
    RtpPacketRing ring;
    ASSERT_TRUE(ring.Allocate(64));
    EXPECT_EQ(putAll(ring, c.seqs), c.results) << c.name;
    EXPECT_EQ(contents(ring), c.ring) << c.name;
  }
}

// Two receive threads can hand a stream's packets over in either order: until a slot is
// read, the start of the ring is only where the first packet to arrive happened to land.
TEST(RtpPacketRing, PacketsBeforeAStartNothingWasReadFromAreTaken) {
  constexpr int kRead = -1;  // step: the reader takes the slot at the read index
  struct Case {
    const char* name;
    std::vector<int> steps;  // sequence numbers to insert, or kRead
    uint16_t lastRead;
    std::vector<Insert> results;  // one per insertion
    std::vector<int> ring;
  };
  const std::vector<Case> cases = {
      {"second packet overtakes the first", {2, 1}, 0, {Insert::kStored, Insert::kStored}, {1, 2}},
      {"first packet overtaken by several",
       {11, 12, 13, 10},
       0,
       {Insert::kStored, Insert::kStored, Insert::kStored, Insert::kStored},
       {10, 11, 12, 13}},
      {"earlier packet leaves gaps to the start",
       {5, 6, 2},
       0,
       {Insert::kStored, Insert::kStored, Insert::kStored},
       {2, -1, -1, 5, 6}},
      {"gap left before the start is filled later",
       {5, 2, 4, 3},
       0,
       {Insert::kStored, Insert::kStored, Insert::kStored, Insert::kStored},
       {2, 3, 4, 5}},
      {"sequence wraps before the start",
       {1, 0, 65535},
       0,
       {Insert::kStored, Insert::kStored, Insert::kStored},
       {65535, 0, 1}},
      {"19 slots back is within the window", {30, 11}, 0, {Insert::kStored, Insert::kStored}, {11, -1, -1, -1, -1,
                                                                                               -1, -1, -1, -1, -1,
                                                                                               -1, -1, -1, -1, -1,
                                                                                               -1, -1, -1, -1, 30}},
      {"20 slots back is not", {30, 10}, 0, {Insert::kStored, Insert::kTooOld}, {30}},
      {"a packet read fixes the start",
       {10, 11, kRead, 9},
       10,
       {Insert::kStored, Insert::kStored, Insert::kTooOld},
       {11}},
      {"older than the buffered span after a read",
       {10, 11, 12, kRead, 10},
       10,
       {Insert::kStored, Insert::kStored, Insert::kStored, Insert::kTooOld},
       {11, 12}},
      {"drained ring: start after the last packet read stays open",
       {100, kRead, 115, 111, 101},
       100,
       {Insert::kStored, Insert::kStored, Insert::kStored, Insert::kStored},
       {101, -1, -1, -1, -1, -1, -1, -1, -1, -1, 111, -1, -1, -1, 115}},
      {"drained ring: the last packet read is not taken again",
       {100, kRead, 112, 100},
       100,
       {Insert::kStored, Insert::kStored, Insert::kTooOld},
       {112}},
      {"drained ring: gaps kept after the last packet read close the start",
       {100, kRead, 103, 101, 100},
       100,
       {Insert::kStored, Insert::kStored, Insert::kStored, Insert::kTooOld},
       {101, -1, 103}},
  };
  for (const auto& c : cases) {
    RtpPacketRing ring;
    ASSERT_TRUE(ring.Allocate(64));
    std::vector<Insert> results;
    for (int step : c.steps) {
      if (step == kRead) {
        ring.Advance();
        continue;
      }
      Packet p(static_cast<uint16_t>(step));
      bool wasEmpty = false;
      int discarded = 0;
      results.push_back(ring.Put(p.frame, c.lastRead, wasEmpty, discarded));
    }
    EXPECT_EQ(results, c.results) << c.name;
    EXPECT_EQ(contents(ring), c.ring) << c.name;
  }
}

TEST(RtpPacketRing, EarlierPacketNeedsRoomInTheRing) {
  RtpPacketRing ring;
  ASSERT_TRUE(ring.Allocate(8));
  // Five slots in use; moving the start back by two would leave no free slot.
  EXPECT_EQ(putAll(ring, {10, 11, 12, 13, 14, 8}).back(), Insert::kTooOld);
  EXPECT_EQ(putAll(ring, {9}).back(), Insert::kStored);
  EXPECT_EQ(contents(ring), (std::vector<int>{9, 10, 11, 12, 13, 14}));
}

TEST(RtpPacketRing, StartOfARingEmptiedByAJumpCanMoveBack) {
  RtpPacketRing ring;
  ASSERT_TRUE(ring.Allocate(16));
  putAll(ring, {10, 11, 12});
  // 200 empties the ring; 199 was overtaken by it and still plays first.
  EXPECT_EQ(putAll(ring, {200, 199}, 10), (std::vector<Insert>{Insert::kReset, Insert::kStored}));
  EXPECT_EQ(contents(ring), (std::vector<int>{199, 200}));
}

TEST(RtpPacketRing, LongJumpIsAcceptedWhileTheRingHasRoom) {
  RtpPacketRing ring;
  ASSERT_TRUE(ring.Allocate(64));
  // A burst of 25 lost packets: the next one is still taken, with its gaps.
  EXPECT_EQ(putAll(ring, {10, 36}), (std::vector<Insert>{Insert::kStored, Insert::kStored}));
  EXPECT_EQ(ring.Filled(), 27);
}

TEST(RtpPacketRing, JumpBeyondTheRingStartsItAfresh) {
  RtpPacketRing ring;
  ASSERT_TRUE(ring.Allocate(16));
  putAll(ring, {10, 11, 12});
  Packet far(200);
  bool wasEmpty = false;
  int discarded = 0;
  EXPECT_EQ(ring.Put(far.frame, 0, wasEmpty, discarded), Insert::kReset);
  EXPECT_TRUE(wasEmpty);
  EXPECT_EQ(discarded, 3);
  EXPECT_EQ(contents(ring), std::vector<int>{200});
  // The stream goes on from there.
  EXPECT_EQ(putAll(ring, {201}), std::vector<Insert>{Insert::kStored});
}

TEST(RtpPacketRing, FullRingRefusesTheNextPacketButKeepsItsContents) {
  RtpPacketRing ring;
  ASSERT_TRUE(ring.Allocate(8));
  const auto results = putAll(ring, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(results.back(), Insert::kTooFar);
  EXPECT_EQ(contents(ring), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(RtpPacketRing, DrainedRingKeepsGapsAfterTheLastPacketRead) {
  RtpPacketRing ring;
  ASSERT_TRUE(ring.Allocate(32));
  putAll(ring, {100});
  ring.Advance();  // 100 read
  ASSERT_TRUE(ring.Empty());
  Packet p(103);
  bool wasEmpty = false;
  int discarded = 0;
  EXPECT_EQ(ring.Put(p.frame, 100, wasEmpty, discarded), Insert::kStored);
  EXPECT_TRUE(wasEmpty);
  EXPECT_EQ(contents(ring), (std::vector<int>{-1, -1, 103}));
  // Ten ahead of the last read is too far to be a gap: stored at once.
  RtpPacketRing other;
  ASSERT_TRUE(other.Allocate(32));
  putAll(other, {100});
  other.Advance();
  Packet q(110);
  other.Put(q.frame, 100, wasEmpty, discarded);
  EXPECT_EQ(contents(other), std::vector<int>{110});
}

TEST(RtpPacketRing, FirstPacketOfAStreamLeavesNoGaps) {
  // A fresh ring's slots read as sequence number 0, like a last packet read of 0: a stream
  // that starts at 3 must not look as if 1 and 2 were missing.
  RtpPacketRing ring;
  ASSERT_TRUE(ring.Allocate(16));
  putAll(ring, {3});
  EXPECT_EQ(contents(ring), std::vector<int>{3});
}

TEST(RtpPacketRing, SlotsHoldTheLargestDatagramFromTheStart) {
  RtpPacketRing ring;
  ASSERT_TRUE(ring.Allocate(4));
  for (int i = 0; i < 4; ++i) EXPECT_GE(ring.Slot(i).GetCapacity(), CRtpDataFrame::kMaxDatagram);
}
