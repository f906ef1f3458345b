#include "foundation/CTcpPackBuf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/CSafeQuence.h"
#include "support/TestSupport.h"

namespace {

using testsupport::fromHex;
using testsupport::toHex;

const std::string kKey = "3F9A2C6E-B41D-4E85-A0C3-D92B7E16";  // 32 ASCII bytes: AES-256

std::string KeyHex() { return toHex(kKey.data(), kKey.size()); }

std::string Str(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

// Frames built by the Python encoder, one per request line.
std::vector<std::string> OracleFrames(const std::vector<std::string>& requests) {
  std::string input;
  for (const auto& r : requests) input += r + "\n";
  const auto result = testsupport::runPython("foundation/frame_oracle.py", {}, input);
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> frames;
  std::istringstream lines(result.out);
  std::string hex;
  while (lines >> hex) frames.push_back(Str(fromHex(hex)));
  EXPECT_EQ(frames.size(), requests.size());
  return frames;
}

std::string Request(int counter, int type, const std::string& body, const std::string& extra = "") {
  return KeyHex() + " " + std::to_string(counter) + " " + std::to_string(type) + " " +
         (body.empty() ? "-" : toHex(body.data(), body.size())) + (extra.empty() ? "" : " " + extra);
}

std::string RandomBody(std::mt19937& rng, size_t size) {
  std::string body(size, '\0');
  for (auto& c : body) c = static_cast<char>(rng());
  return body;
}

struct Body {
  std::string bytes;
  unsigned short counter;
};

// Everything one round of UnPack calls gives, until it answers false.
std::vector<Body> Drain(CTcpPackBuf& buf) {
  std::vector<Body> bodies;
  char out[2048];
  unsigned short len = 0, counter = 0;
  while (buf.UnPack(out, sizeof out, len, counter)) bodies.push_back({std::string(out, len), counter});
  return bodies;
}

// Everything UnPackFrom gives for one read, until it answers false.
std::vector<Body> DrainFrom(CTcpPackBuf& buf, std::string_view read) {
  std::vector<Body> bodies;
  std::span<const char> unread(read.data(), read.size());
  char out[2048];
  unsigned short len = 0, counter = 0;
  while (buf.UnPackFrom(unread, out, sizeof out, len, counter)) bodies.push_back({std::string(out, len), counter});
  EXPECT_TRUE(unread.empty());
  return bodies;
}

std::unique_ptr<CTcpPackBuf> Keyed() {
  auto buf = std::make_unique<CTcpPackBuf>();
  EXPECT_TRUE(buf->SetEncryptKey(kKey.data(), static_cast<int>(kKey.size())));
  return buf;
}

TEST(CTcpPackBufTest, PackMatchesTheIndependentEncoder) {
  std::mt19937 rng(7);
  const size_t sizes[] = {0, 1, 2, 15, 16, 17, 255, 1000, 1947, 1948};
  auto buf = Keyed();
  std::vector<std::string> ours, requests;
  for (size_t size : sizes) {
    const std::string body = RandomBody(rng, size);
    char out[2100];
    const int len = buf->Pack(body.data(), static_cast<unsigned short>(body.size()), out, sizeof out, 1);
    ASSERT_GT(len, 0) << size;
    ours.emplace_back(out, static_cast<size_t>(len));
    unsigned short counter;
    std::memcpy(&counter, out + 4, 2);
    requests.push_back(Request(counter, 1, body));
  }
  const auto expected = OracleFrames(requests);
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(toHex(ours[i].data(), ours[i].size()), toHex(expected[i].data(), expected[i].size()))
        << "body of " << sizes[i] << " bytes";
  }
  // A 2-byte body: 30-byte frame, N 16, pad 14. An empty body: 14 bytes, N 0.
  EXPECT_EQ(ours[2].size(), 30u);
  EXPECT_EQ(toHex(ours[2].data() + 7, 4), "10000e00");
  EXPECT_EQ(ours[0].size(), 14u);
  EXPECT_EQ(toHex(ours[0].data() + 7, 4), "00000000");
}

// Whatever the frame held before, the zero fill of the last block is exact: every fill length
// (sizes 1933-1948 cover all sixteen), with the body placed in the frame or handed in, over a
// frame full of other bytes.
TEST(CTcpPackBufTest, EveryFillLengthOverOldBytesMatchesTheIndependentEncoder) {
  std::mt19937 rng(17);
  auto buf = Keyed();
  std::vector<std::string> ours, requests;
  std::vector<std::string> labels;
  for (size_t size = 1933; size <= 1948; ++size) {
    const std::string body = RandomBody(rng, size);
    for (const bool placed : {false, true}) {
      char out[2100];
      std::memset(out, 0xA5, sizeof out);
      if (placed) std::memcpy(out + CTcpPackBuf::kBodyOffset, body.data(), size);
      const char* in = placed ? out + CTcpPackBuf::kBodyOffset : body.data();
      const int len = buf->Pack(in, static_cast<unsigned short>(size), out, sizeof out, 1);
      ASSERT_GT(len, 0) << size;
      ours.emplace_back(out, static_cast<size_t>(len));
      unsigned short counter;
      std::memcpy(&counter, out + 4, 2);
      requests.push_back(Request(counter, 1, body));
      labels.push_back(std::to_string(size) + (placed ? " placed" : " handed in"));
    }
  }
  const auto expected = OracleFrames(requests);
  ASSERT_EQ(expected.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(toHex(ours[i].data(), ours[i].size()), toHex(expected[i].data(), expected[i].size())) << labels[i];
  }
}

TEST(CTcpPackBufTest, PackRefusals) {
  char body[1949] = {};
  char out[2100];
  CTcpPackBuf unkeyed;
  EXPECT_EQ(unkeyed.Pack(body, 2, out, sizeof out, 1), 0) << "no key";

  auto buf = Keyed();
  EXPECT_EQ(buf->Pack(body, 1949, out, sizeof out, 1), 0) << "more than 1948 bytes";
  EXPECT_EQ(buf->Pack(body, 20, out, 19, 1), 0) << "input longer than the output";

  const int first = buf->Pack(body, 2, out, sizeof out, 1);
  ASSERT_EQ(first, 30);
  unsigned short c1, c2;
  std::memcpy(&c1, out + 4, 2);
  EXPECT_EQ(buf->Pack(body, 2, out, 29, 1), 0) << "output one byte short of the frame";
  ASSERT_EQ(buf->Pack(body, 2, out, 30, 1), 30);
  std::memcpy(&c2, out + 4, 2);
  EXPECT_EQ(static_cast<unsigned short>(c1 + 2), c2) << "the refused frame still took a counter";
}

TEST(CTcpPackBufTest, CounterStartsBelow2000AndWraps) {
  auto buf = Keyed();
  char out[64];
  auto next = [&] {
    EXPECT_EQ(buf->Pack("ab", 2, out, sizeof out, 1), 30);
    unsigned short c;
    std::memcpy(&c, out + 4, 2);
    return c;
  };
  unsigned short c = next();
  EXPECT_GE(c, 1);
  EXPECT_LE(c, 2000);
  while (c != 65535) {
    const unsigned short n = next();
    ASSERT_EQ(n, c + 1);
    c = n;
  }
  EXPECT_EQ(next(), 0);
  EXPECT_EQ(next(), 1);
}

TEST(CTcpPackBufTest, RoundTripThroughOurOwnScanner) {
  std::mt19937 rng(11);
  auto sender = Keyed();
  auto receiver = Keyed();
  std::vector<std::string> bodies;
  std::string stream;
  for (size_t size : {2, 0, 1948, 33, 16}) {
    bodies.push_back(RandomBody(rng, size));
    char out[2100];
    const int len = sender->Pack(bodies.back().data(), static_cast<unsigned short>(size), out, sizeof out, 1);
    stream.append(out, static_cast<size_t>(len));
  }
  ASSERT_TRUE(receiver->AppendRecvData(stream.data(), static_cast<unsigned short>(stream.size())));
  const auto got = Drain(*receiver);
  ASSERT_EQ(got.size(), bodies.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].bytes, bodies[i]) << i;
  EXPECT_EQ(receiver->GetRecvDataLen(), 0);
}

// A read of whole frames is unframed where it lies; only a frame cut by the end of the read is
// held, and the next read completes it.
TEST(CTcpPackBufTest, UnPackFromHoldsOnlyTheFrameCutByTheRead) {
  auto sender = Keyed();
  auto receiver = Keyed();
  std::string stream;
  for (const std::string body : {"one", "two", "three"}) {
    char out[64];
    const int len = sender->Pack(body.data(), static_cast<unsigned short>(body.size()), out, sizeof out, 1);
    stream.append(out, static_cast<size_t>(len));
  }
  const size_t cut = stream.size() - 5;
  const auto first = DrainFrom(*receiver, std::string_view(stream).substr(0, cut));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].bytes, "one");
  EXPECT_EQ(first[1].bytes, "two");
  EXPECT_EQ(receiver->GetRecvDataLen(), static_cast<int>(cut) - 2 * 30) << "the cut frame alone is held";
  const auto second = DrainFrom(*receiver, std::string_view(stream).substr(cut));
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].bytes, "three");
  EXPECT_EQ(second[0].counter, static_cast<unsigned short>(first[1].counter + 1));
  EXPECT_EQ(receiver->GetRecvDataLen(), 0);
}

// A key set between two bodies of one read deciphers the second (the chat session re-keys on
// the body that carries the new key).
TEST(CTcpPackBufTest, AKeySetBetweenBodiesOfOneReadDeciphersTheNext) {
  const std::string newKey = "0123456789abcdef0123456789abcdef";
  auto oldSender = Keyed();
  CTcpPackBuf newSender;
  ASSERT_TRUE(newSender.SetEncryptKey(newKey.data(), 32));
  std::string stream;
  char out[64];
  stream.append(out, static_cast<size_t>(oldSender->Pack("rekey", 5, out, sizeof out, 1)));
  stream.append(out, static_cast<size_t>(newSender.Pack("after", 5, out, sizeof out, 1)));

  auto receiver = Keyed();
  std::span<const char> unread(stream.data(), stream.size());
  char body[2048];
  unsigned short len = 0, counter = 0;
  ASSERT_TRUE(receiver->UnPackFrom(unread, body, sizeof body, len, counter));
  EXPECT_EQ(std::string(body, len), "rekey");
  ASSERT_TRUE(receiver->SetEncryptKey(newKey.data(), 32));
  ASSERT_TRUE(receiver->UnPackFrom(unread, body, sizeof body, len, counter));
  EXPECT_EQ(std::string(body, len), "after");
  EXPECT_FALSE(receiver->UnPackFrom(unread, body, sizeof body, len, counter));
}

// A body already placed where the frame carries it is enciphered there, into the same frame as
// a body handed in from elsewhere.
TEST(CTcpPackBufTest, ABodyPlacedInTheFrameGivesTheSameFrame) {
  std::mt19937 rng(13);
  auto buf = Keyed();
  for (size_t size : {0, 2, 15, 16, 17, 1000, 1948}) {
    const std::string body = RandomBody(rng, size);
    char apart[2100], inPlace[2100];
    const int len = buf->Pack(body.data(), static_cast<unsigned short>(size), apart, sizeof apart, 1);
    std::memcpy(inPlace + CTcpPackBuf::kBodyOffset, body.data(), size);
    const int lenInPlace =
        buf->Pack(inPlace + CTcpPackBuf::kBodyOffset, static_cast<unsigned short>(size), inPlace, sizeof inPlace, 1);
    ASSERT_EQ(lenInPlace, len) << size;
    // The counters differ by one; everything else is the same.
    EXPECT_EQ(toHex(inPlace, 4) + toHex(inPlace + 6, static_cast<size_t>(len) - 6),
              toHex(apart, 4) + toHex(apart + 6, static_cast<size_t>(len) - 6))
        << size;
  }
}

// A stream of oracle frames with garbage between them, delivered at split
// points of every kind, gives the bodies and counters in order.
TEST(CTcpPackBufTest, ScannerFindsFramesAtAnySplitAndAfterGarbage) {
  std::mt19937 rng(3);
  std::vector<std::string> bodies, requests;
  for (int i = 0; i < 12; ++i) {
    bodies.push_back(RandomBody(rng, i == 0 ? 2 : rng() % 400));
    requests.push_back(Request(1000 + i, i % 3, bodies.back()));
  }
  const auto frames = OracleFrames(requests);
  std::string stream;
  for (size_t i = 0; i < frames.size(); ++i) {
    // Garbage that includes pieces of a head, so the scanner must step past them.
    if (i % 2 == 0) stream += std::string("\x03\x02", 2) + RandomBody(rng, rng() % 40) + std::string("\x03", 1);
    stream += frames[i];
  }

  // Each split through both receive calls: appended then unpacked, and unpacked straight from
  // the bytes read.
  for (const std::string mode :
       {"whole", "bytewise", "random", "whole from read", "bytewise from read", "random from read"}) {
    const bool fromRead = mode.ends_with("from read");
    auto buf = Keyed();
    std::vector<Body> got;
    size_t pos = 0;
    while (pos < stream.size()) {
      size_t chunk = mode.starts_with("whole") ? stream.size() : mode.starts_with("bytewise") ? 1 : 1 + rng() % 700;
      chunk = std::min(chunk, stream.size() - pos);
      if (fromRead) {
        for (auto& b : DrainFrom(*buf, std::string_view(stream).substr(pos, chunk))) got.push_back(b);
      } else {
        ASSERT_TRUE(buf->AppendRecvData(stream.data() + pos, static_cast<unsigned short>(chunk)));
        for (auto& b : Drain(*buf)) got.push_back(b);
      }
      pos += chunk;
      EXPECT_LT(buf->GetRecvDataLen(), CTcpPackBuf::kMaxFrameLen) << mode;
    }
    ASSERT_EQ(got.size(), bodies.size()) << mode;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].bytes, bodies[i]) << mode << " " << i;
      EXPECT_EQ(got[i].counter, 1000 + i) << mode << " " << i;
    }
  }
}

TEST(CTcpPackBufTest, ABadHeaderIsNotAFrameAndScanningGoesOn) {
  const std::string body =
      "\x27\x0f"
      "hello";
  struct Case {
    const char* name;
    std::string extra;
    int type;
  };
  const Case cases[] = {
      {"version 2", "version=2", 1},          {"type 3", "", 3}, {"N 2064", "n=2064", 1}, {"pad 33", "pad=33", 1},
      {"N not matching the tail", "n=32", 1},
  };
  std::vector<std::string> requests;
  for (const auto& c : cases) {
    requests.push_back(Request(5, c.type, body, c.extra));
    requests.push_back(Request(6, 1, body));
  }
  const auto frames = OracleFrames(requests);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto buf = Keyed();
    const std::string stream = frames[2 * i] + frames[2 * i + 1];
    ASSERT_TRUE(buf->AppendRecvData(stream.data(), static_cast<unsigned short>(stream.size())));
    const auto got = Drain(*buf);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].counter, 6) << c.name;
    EXPECT_EQ(got[0].bytes, body) << c.name;
  }
}

TEST(CTcpPackBufTest, AnEmptyBodyFrameWaitsForAFifteenthByte) {
  const auto frames = OracleFrames({Request(9, 1, ""), Request(10, 1, "\x01\x02")});
  ASSERT_EQ(frames[0].size(), 14u);
  auto buf = Keyed();
  ASSERT_TRUE(buf->AppendRecvData(frames[0].data(), 14));
  EXPECT_TRUE(Drain(*buf).empty());
  EXPECT_EQ(buf->GetRecvDataLen(), 14);
  ASSERT_TRUE(buf->AppendRecvData(frames[1].data(), 1));
  const auto got = Drain(*buf);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, "");
  EXPECT_EQ(got[0].counter, 9);
}

TEST(CTcpPackBufTest, UndecipherableFramesAreDroppedAndTheNextOneStillComes) {
  const auto frames = OracleFrames({Request(1, 1, "abcd"), Request(2, 1, "abcd", "pad=17"), Request(3, 1, "efgh")});
  {
    CTcpPackBuf unkeyed;  // a frame before any key is consumed and yields nothing
    ASSERT_TRUE(unkeyed.AppendRecvData(frames[0].data(), static_cast<unsigned short>(frames[0].size())));
    EXPECT_TRUE(Drain(unkeyed).empty());
    EXPECT_EQ(unkeyed.GetRecvDataLen(), 0);
  }
  {
    auto buf = Keyed();  // pad 17 is beyond the 16 deciphered bytes
    const std::string stream = frames[1] + frames[2];
    ASSERT_TRUE(buf->AppendRecvData(stream.data(), static_cast<unsigned short>(stream.size())));
    const auto got = Drain(*buf);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, "efgh");
  }
  {
    auto buf = Keyed();  // an output too small for the frame
    ASSERT_TRUE(buf->AppendRecvData(frames[0].data(), static_cast<unsigned short>(frames[0].size())));
    char out[15];
    unsigned short len = 99, counter = 0;
    EXPECT_FALSE(buf->UnPack(out, sizeof out, len, counter));
    EXPECT_EQ(len, 0);
    EXPECT_EQ(buf->GetRecvDataLen(), 0);
  }
}

// Nothing this client sends has N off a block boundary, but a peer may: the
// last partial block is zero-filled before deciphering.
TEST(CTcpPackBufTest, APartialLastBlockIsZeroFilled) {
  const std::string body = std::string(16, 'A') + std::string(16, 'B');
  const auto frames = OracleFrames({Request(8, 1, body, "cut=20 pad=4")});
  ASSERT_EQ(frames[0].size(), 34u);
  auto buf = Keyed();
  ASSERT_TRUE(buf->AppendRecvData(frames[0].data(), 34));
  const auto got = Drain(*buf);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes.size(), 28u);
  EXPECT_EQ(got[0].bytes.substr(0, 16), std::string(16, 'A'));
}

TEST(CTcpPackBufTest, GarbageCannotGrowTheBuffer) {
  std::mt19937 rng(5);
  auto buf = Keyed();
  // Random bytes and a stream of near-frames: heads with plausible headers
  // whose tails never match.
  std::string nearFrames;
  while (nearFrames.size() < 60000) {
    nearFrames += std::string("\x03\x02\x01\x01\x00\x00\x01\x00\x08\x00\x00", 11) + RandomBody(rng, 700);
  }
  for (const std::string& junk : {RandomBody(rng, 200000), nearFrames}) {
    for (size_t pos = 0; pos < junk.size(); pos += 4000) {
      const size_t chunk = std::min<size_t>(4000, junk.size() - pos);
      ASSERT_TRUE(buf->AppendRecvData(junk.data() + pos, static_cast<unsigned short>(chunk)));
      EXPECT_TRUE(Drain(*buf).empty());
      ASSERT_LT(buf->GetRecvDataLen(), CTcpPackBuf::kMaxFrameLen);
    }
  }
  // What is kept is only a possible frame start, and a real frame still
  // comes through, split across the garbage it follows.
  const auto frames = OracleFrames({Request(77, 1, std::string(1500, 'q'))});
  const std::string tail = RandomBody(rng, 5000) + frames[0];
  ASSERT_TRUE(buf->AppendRecvData(tail.data(), 5800));
  EXPECT_TRUE(Drain(*buf).empty());
  EXPECT_EQ(buf->GetRecvDataLen(), 800) << "only the frame's first 800 bytes are worth keeping";
  ASSERT_TRUE(buf->AppendRecvData(tail.data() + 5800, static_cast<unsigned short>(tail.size() - 5800)));
  const auto got = Drain(*buf);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].counter, 77);
  EXPECT_EQ(got[0].bytes, std::string(1500, 'q'));
}

TEST(CTcpPackBufTest, GarbageAfterTheLastFrameIsKeptOnlyWhileItCouldStartAFrame) {
  const auto frames = OracleFrames({Request(4, 1, "xy")});
  struct Case {
    std::string after;
    int kept;
  };
  // Remnants of 15 bytes or more are scanned and cut back to a possible
  // frame start; shorter ones wait untouched.
  const std::string z(20, 'z');
  const Case cases[] = {
      {z, 0},
      {z + std::string("\x03\x02", 2), 2},
      {z + std::string("\x03\x02\x01\x01\x00", 5), 5},
      {std::string("\x03\x02\x01\x02", 4) + z, 0},  // version 2
      {"zzzz", 4},
  };
  for (const auto& c : cases) {
    auto buf = Keyed();
    const std::string stream = frames[0] + c.after;
    ASSERT_TRUE(buf->AppendRecvData(stream.data(), static_cast<unsigned short>(stream.size())));
    EXPECT_EQ(Drain(*buf).size(), 1u);
    EXPECT_EQ(buf->GetRecvDataLen(), c.kept) << toHex(c.after.data(), c.after.size());
  }
}

// Sending, receiving and re-keying run on different threads of a connection;
// the key lock keeps them apart (the thread sanitizer build checks this).
TEST(CTcpPackBufTest, PackUnpackAndRekeyOnSeparateThreads) {
  auto sender = Keyed();
  auto receiver = Keyed();
  constexpr int kFrames = 2000;
  CSafeQuence<std::string> wire;
  std::atomic<bool> done{false};
  std::thread send([&] {
    for (int i = 0; i < kFrames; ++i) {
      const std::string body = "body " + std::to_string(i);
      char out[64];
      const int len = sender->Pack(body.data(), static_cast<unsigned short>(body.size()), out, sizeof out, 1);
      wire.PushTail(std::make_unique<std::string>(out, static_cast<size_t>(len)));
    }
    done = true;
  });
  std::thread rekey([&] {
    while (!done) {
      sender->SetEncryptKey(kKey.data(), static_cast<int>(kKey.size()));
      receiver->SetEncryptKey(kKey.data(), static_cast<int>(kKey.size()));
    }
  });
  int received = 0;
  while (received < kFrames) {
    auto frame = wire.PopHead();
    if (!frame) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_TRUE(receiver->AppendRecvData(frame->data(), static_cast<unsigned short>(frame->size())));
    for (const auto& b : Drain(*receiver)) {
      EXPECT_EQ(b.bytes, "body " + std::to_string(received));
      ++received;
    }
  }
  send.join();
  rekey.join();
}

TEST(CTcpPackBufTest, AppendRefusesNothing) {
  CTcpPackBuf buf;
  EXPECT_FALSE(buf.AppendRecvData(nullptr, 5));
  EXPECT_FALSE(buf.AppendRecvData("abc", 0));
  EXPECT_EQ(buf.GetRecvDataLen(), 0);
}

TEST(CTcpPackBufTest, ReceiveBufferPool) {
  // Empty the pool first; it is shared by the whole process.
  std::vector<std::unique_ptr<CTcpPackBuf::STRU_TCP_BUFF_INFO>> held;
  while (CTcpPackBuf::PooledRecvBuffCount() > 0) held.push_back(CTcpPackBuf::MallocRecvBuff(1));
  auto small = CTcpPackBuf::MallocRecvBuff(100);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->nBuffSize, 2048);
  auto big = CTcpPackBuf::MallocRecvBuff(5000);
  EXPECT_EQ(big->nBuffSize, 5000);

  CTcpPackBuf::ReleaseRecvBuff(small);
  EXPECT_EQ(small, nullptr);
  EXPECT_EQ(CTcpPackBuf::PooledRecvBuffCount(), 1);
  auto again = CTcpPackBuf::MallocRecvBuff(3000);  // the pooled 2048 is too small: pooled again, fresh one made
  EXPECT_EQ(again->nBuffSize, 3000);
  EXPECT_EQ(CTcpPackBuf::PooledRecvBuffCount(), 1);

  for (int i = 0; i < 250; ++i) {
    auto b = CTcpPackBuf::MallocRecvBuff(5000);
    held.push_back(std::move(b));
  }
  for (auto& b : held) CTcpPackBuf::ReleaseRecvBuff(b);
  EXPECT_EQ(CTcpPackBuf::PooledRecvBuffCount(), CTcpPackBuf::m_nPackCacheSize);
}

}  // namespace
