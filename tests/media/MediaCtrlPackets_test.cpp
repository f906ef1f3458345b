// Control payloads of the media servers against an independent Python writer, and the
// tolerant tails of the records the client reads.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "media/CRtpDataFrame.h"
#include "media/MediaCtrlRecord.h"
#include "media/RtpLossRequest.h"
#include "media/RtpOracle.h"
#include "media/STRU_CL_CL_PACKETS.h"
#include "media/STRU_CL_MS_LOGIN.h"
#include "media/STRU_CL_MS_NAT_ADDR_ID.h"
#include "media/STRU_CL_MS_PING.h"
#include "media/STRU_CL_MS_RADIO_RES.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"
#include "support/TestSupport.h"

namespace {

// Sends one JSON description per line to the script and reads one line of hex back for each, so
// results match descriptions by index. Batching the rows this way costs a single Python run per
// call.
std::vector<std::string> Oracle(const std::vector<std::string>& descriptions) {
  std::string input;
  for (const auto& d : descriptions) input += d + "\n";
  auto result = testsupport::runPython("media/ctrl_oracle.py", {}, input);
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> out;
  std::istringstream lines(result.out);
  for (std::string hex; std::getline(lines, hex);) {
    auto bytes = testsupport::fromHex(hex);
    out.emplace_back(bytes.begin(), bytes.end());
  }
  // If the script printed too few lines, the gap is filled with empty strings, so callers can
  // index by row and fail on a comparison instead of reading past the end.
  out.resize(descriptions.size());
  return out;
}

// Takes the record by value, so temporaries and named records both work. A refused Pack returns 0
// and yields an empty string; the buffer is well above the largest record here, a state report of
// 155 bytes.
template <class Record>
std::string Packed(Record record) {
  char buffer[1024];
  int n = record.Pack(buffer, sizeof(buffer));
  return std::string(buffer, static_cast<size_t>(n));
}

STRU_CL_MS_LOGIN_RQ Login() {
  STRU_CL_MS_LOGIN_RQ r;
  r.roomId = -123456;
  // Eight different bytes, so a swapped byte order would show in the output; the oracle rows write
  // the same number as 72623859790382856.
  r.userId = 0x0102030405060708LL;
  r.sessionKey = 77777;
  r.fixedA = 0;
  r.fixedB = 1;
  r.fixedC = 150;
  r.mediaVersion = 29;
  r.micType = 2;
  r.mic = -3;
  return r;
}

// Stores the count as asked but fills at most six entries, so Report(7) is a record whose count
// exceeds what it carries.
STRU_CL_MS_STATE_REPORT_V3 Report(int channels) {
  STRU_CL_MS_STATE_REPORT_V3 r;
  r.roomId = 9;
  r.userId = -5;
  r.sessionKey = 0x7fffffff;
  r.bandwidth = 150;
  // Above the signed 32-bit range: it must come out as 4294967280, not as a negative number.
  r.sendTime = 0xfffffff0u;
  r.listenFlag = 1;
  r.reportKind = 1;
  r.delay = 33;
  r.micType = 0;
  r.mic = 0;
  r.count = static_cast<int16_t>(channels);
  // Entry 5 becomes 1005, 50, 5, 10, 15, which is where the values 1005 and 15 in the six-channel
  // test come from.
  for (int i = 0; i < channels && i < 6; ++i) r.channels[i] = {1000 + i, 10 * i, i, 2 * i, 3 * i};
  return r;
}

TEST(MediaCtrlPackets, PackMatchesIndependentWriter) {
  STRU_CL_MS_RADIO_RES_RQ listen;
  listen.roomId = 42;
  listen.userId = 1234567890123LL;
  listen.sessionKey = -1;
  listen.operation = 1;
  listen.bandwidth = 0xdeadbeef;
  listen.micType = 2;
  listen.mic = 14;
  STRU_CL_MS_PING_RQ ping;
  ping.serverId = 7;
  ping.roomId = 8;
  ping.userId = 9;
  ping.sessionKey = 10;
  ping.sendTime = 0x80000001u;
  STRU_CL_MS_LOGIN_RS loginRs;
  loginRs.result = 1;
  loginRs.jitterDelay = 1500;
  loginRs.micType = 2;
  loginRs.mic = 5;
  STRU_CL_MS_RADIO_RES_RS listenRs;
  listenRs.operation = 0;
  listenRs.result = 1;
  listenRs.micType = 0;
  listenRs.mic = 0;
  STRU_CL_MS_STATE_REPORT_RS reportRs;
  reportRs.userId = 66;
  reportRs.sendTime = 123456;
  reportRs.micType = 2;
  reportRs.mic = 3;
  STRU_CL_MS_PING_RS pingRs;
  pingRs.serverId = -4;
  pingRs.sendTime = 99;
  STRU_CL_CL_RTP_PACK_LOST_ID lost;
  lost.userId = 5;
  lost.ssrc = -2;
  lost.sequence = 65535;

  // Pairs the oracle's description with the bytes Pack produced for the same values. Fields
  // missing from a description, such as fixedA, rely on the script's default agreeing with the
  // record. Row order matters, because the list of lengths below is matched by index.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"type":30,"roomId":-123456,"userId":72623859790382856,"sessionKey":77777,"fixedB":1,"fixedC":150,)"
       R"("mediaVersion":29,"micType":2,"mic":-3})",
       Packed(Login())},
      {R"({"type":32,"roomId":42,"userId":1234567890123,"sessionKey":-1,"operation":1,"bandwidth":3735928559,)"
       R"("micType":2,"mic":14})",
       Packed(listen)},
      {R"({"type":80,"serverId":7,"roomId":8,"userId":9,"sessionKey":10,"sendTime":2147483649})", Packed(ping)},
      {R"({"type":90,"roomId":9,"userId":-5,"sessionKey":2147483647,"bandwidth":150,"sendTime":4294967280,)"
       R"("listenFlag":1,"reportKind":1,"delay":33,"count":2,"channels":[[1000,0,0,0,0],[1001,10,1,2,3]]})",
       Packed(Report(2))},
      {R"({"type":31,"result":1,"jitterDelay":1500,"micType":2,"mic":5})", Packed(loginRs)},
      {R"({"type":33,"operation":0,"result":1})", Packed(listenRs)},
      {R"({"type":38,"userId":66,"sendTime":123456,"micType":2,"mic":3})", Packed(reportRs)},
      {R"({"type":81,"serverId":-4,"sendTime":99})", Packed(pingRs)},
      {R"({"type":40,"userId":5,"ssrc":-2,"sequence":65535})", Packed(lost)},
      {R"({"type":35})", Packed(STRU_CL_MS_NAT_ADDR_ID{})},
      {R"({"type":44})", Packed(STRU_CL_CL_STATE_REPORT_RQ{})},
      {R"({"type":45})", Packed(STRU_CL_CL_STATE_REPORT_RS{})},
  };
  std::vector<std::string> descriptions;
  for (const auto& c : cases) descriptions.push_back(c.first);
  const auto expected = Oracle(descriptions);
  for (size_t i = 0; i < cases.size(); ++i) {
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(testsupport::toHex(cases[i].second.data(), cases[i].second.size()),
              testsupport::toHex(expected[i].data(), expected[i].size()))
        << cases[i].first;
  }
  // Pins the sizes separately from the oracle. The fourth row is a state report with two channels:
  // 35 fixed bytes plus 2 entries of 20 make 75.
  const std::vector<size_t> lengths = {59, 26, 26, 75, 31, 23, 17, 22, 16, 20, 24, 14};
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].second.size(), lengths[i]) << cases[i].first;
}

TEST(MediaCtrlPackets, LoginRequestForRoomMicrophoneHasKnownBytes) {
  STRU_CL_MS_LOGIN_RQ r = Login();
  r.micType = 0;
  r.mic = 0;
  const std::string bytes = Packed(r);
  // The 18 bytes skipped are type (2), room (4), user (8) and session key (4). Then come fixedA
  // 00, fixedB 01, fixedC 9600 for 150, mediaVersion 1d00 for 29, micType 00 and mic 0000, with
  // the low byte first.
  ASSERT_EQ(bytes.size(), 59u);
  EXPECT_EQ(testsupport::toHex(bytes.data() + 18, 9), "000196001d00000000");
}

TEST(MediaCtrlPackets, PackRefusesSmallBuffer) {
  STRU_CL_MS_LOGIN_RQ r = Login();
  // One byte less than the 59 the record needs; the 154 below is likewise one short of a full
  // six-channel report.
  char buffer[58];
  EXPECT_EQ(r.Pack(buffer, sizeof(buffer)), 0);
  STRU_CL_MS_STATE_REPORT_V3 report = Report(6);
  char small[154];
  EXPECT_EQ(report.Pack(small, sizeof(small)), 0);
  EXPECT_EQ(report.Pack(small, 0), 0);
}

// Each row: payload cut to `length`; whether it unpacks; the tail values seen.
struct LoginReplyCase {
  int length;
  bool unpacks;
  // The expected values from here on are compared just for rows that unpack, so the zeros in the
  // 23-byte row are fillers.
  int32_t delay;
  uint8_t micType;
  int16_t mic;
};

TEST(MediaCtrlPackets, LoginReplyTailTable) {
  // The reply has 24 required bytes and a 7-byte tail of delay (4), micType (1) and mic (2). The
  // tail counts as a whole or not at all: at 28 bytes the delay itself is complete, yet 2200, 0
  // and 0 are expected until length 31.
  const LoginReplyCase cases[] = {
      {23, false, 0, 0, 0},   {24, true, 2200, 0, 0}, {26, true, 2200, 0, 0}, {28, true, 2200, 0, 0},
      {29, true, 2200, 0, 0}, {30, true, 2200, 0, 0}, {31, true, 1800, 2, 7}, {40, true, 1800, 2, 7},
  };
  std::vector<std::string> descriptions;
  for (const auto& c : cases)
    descriptions.push_back(R"({"type":31,"result":3,"jitterDelay":1800,"micType":2,"mic":7,"truncate":)" +
                           std::to_string(c.length) + "}");
  // A 40-byte row: trailing bytes after the last field are ignored.
  descriptions.back() = R"({"type":31,"result":3,"jitterDelay":1800,"micType":2,"mic":7})";
  auto payloads = Oracle(descriptions);
  // The full record is 31 bytes, so 9 more make the 40 of the last row.
  payloads.back() += std::string(9, '\x55');
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    STRU_CL_MS_LOGIN_RS r;
    // These starting values match no expected row, so a pass shows that UnPack wrote its defaults
    // and did not just leave the fields alone.
    r.jitterDelay = 1;
    r.micType = 9;
    r.mic = 9;
    // Confirms that the script cut the payload as asked, and stops the test before UnPack is given
    // a length greater than the data.
    ASSERT_EQ(payloads[i].size(), static_cast<size_t>(c.length));
    EXPECT_EQ(r.UnPack(payloads[i].data(), c.length), c.unpacks) << c.length;
    if (!c.unpacks) continue;
    EXPECT_EQ(r.result, 3);
    EXPECT_EQ(r.jitterDelay, c.delay) << c.length;
    EXPECT_EQ(r.micType, c.micType) << c.length;
    EXPECT_EQ(r.mic, c.mic) << c.length;
  }
}

TEST(MediaCtrlPackets, ShortRecordsTailTable) {
  struct Case {
    std::string description;
    int length;
    bool unpacks;
    std::function<bool(const char*, int)> unpack;
  };
  // Builds a checker that yields true when the record unpacks and its fields match. In a row that
  // must be refused, the && stops at UnPack and the wanted values play no part. The fields start
  // at 5 so that an untouched tail is noticed.
  auto listenReply = [](uint8_t wantType, int16_t wantMic) {
    return [=](const char* p, int n) {
      STRU_CL_MS_RADIO_RES_RS r;
      r.micType = 5;
      r.mic = 5;
      return r.UnPack(p, n) && r.result == 1 && r.operation == 1 && r.micType == wantType && r.mic == wantMic;
    };
  };
  auto reportReply = [](uint8_t wantType, int16_t wantMic) {
    return [=](const char* p, int n) {
      STRU_CL_MS_STATE_REPORT_RS r;
      r.micType = 5;
      return r.UnPack(p, n) && r.sendTime == 4000000000u && r.micType == wantType && r.mic == wantMic;
    };
  };
  auto loginRequest = [](uint16_t version, uint8_t reserved0) {
    return [=](const char* p, int n) {
      STRU_CL_MS_LOGIN_RQ r;
      r.mediaVersion = 5;
      r.reserved[0] = 5;
      return r.UnPack(p, n) && r.fixedC == 150 && r.mediaVersion == version &&
             static_cast<uint8_t>(r.reserved[0]) == reserved0;
    };
  };
  // These prefixes are left open after "truncate": so that a row can add its length and the
  // closing brace.
  const std::string radio = R"({"type":33,"operation":1,"result":1,"micType":2,"mic":1,"truncate":)";
  const std::string report = R"({"type":38,"sendTime":4000000000,"micType":1,"mic":2,"truncate":)";
  // The 64 hex digits stand for 32 reserved bytes of 0xaa.
  const std::string login =
      R"({"type":30,"fixedC":150,"mediaVersion":29,"reserved":")" + std::string(64, 'a') + R"(","truncate":)";
  // Rows sit on both sides of the lengths where a tail becomes valid: 20 and 23 for type 33, 14
  // and 17 for type 38. The login request has two tails: version and microphone need 27 bytes, the
  // reserved block 59. At 26 the version therefore reads 0 although its two bytes are present, and
  // at 58 the reserved bytes read 0.
  const std::vector<Case> cases = {
      {radio + "19}", 19, false, listenReply(0, 0)},     {radio + "20}", 20, true, listenReply(0, 0)},
      {radio + "22}", 22, true, listenReply(0, 0)},      {radio + "23}", 23, true, listenReply(2, 1)},
      {report + "13}", 13, false, reportReply(0, 0)},    {report + "14}", 14, true, reportReply(0, 0)},
      {report + "17}", 17, true, reportReply(1, 2)},     {login + "21}", 21, false, loginRequest(0, 0)},
      {login + "22}", 22, true, loginRequest(0, 0)},     {login + "26}", 26, true, loginRequest(0, 0)},
      {login + "27}", 27, true, loginRequest(29, 0)},    {login + "58}", 58, true, loginRequest(29, 0)},
      {login + "59}", 59, true, loginRequest(29, 0xaa)},
  };
  std::vector<std::string> descriptions;
  for (const auto& c : cases) descriptions.push_back(c.description);
  const auto payloads = Oracle(descriptions);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(payloads[i].size(), static_cast<size_t>(cases[i].length)) << cases[i].description;
    EXPECT_EQ(cases[i].unpack(payloads[i].data(), cases[i].length), cases[i].unpacks) << cases[i].description;
  }
}

TEST(MediaCtrlPackets, StateReportCarriesAtMostSixChannels) {
  const std::string seven = Packed(Report(7));
  // Six entries of 20 bytes after the 35 fixed ones; the seventh is not written.
  EXPECT_EQ(seven.size(), 155u);
  STRU_CL_MS_STATE_REPORT_V3 back;
  ASSERT_TRUE(back.UnPack(seven.data(), static_cast<int>(seven.size())));
  // The count travels unchanged, so a reader must loop to ChannelsCarried and not to count, which
  // here would run one past the six entries.
  EXPECT_EQ(back.count, 7);
  EXPECT_EQ(back.ChannelsCarried(), 6);
  EXPECT_EQ(back.channels[5].ssrc, 1005);
  EXPECT_EQ(back.channels[5].lost, 15);
  // A count whose entries are not all there does not unpack.
  EXPECT_FALSE(back.UnPack(seven.data(), 154));
  // A negative count carries nothing.
  STRU_CL_MS_STATE_REPORT_V3 negative = Report(0);
  negative.count = -2;
  // What remains is the fixed part with no channel entries.
  EXPECT_EQ(Packed(negative).size(), 35u);
}

TEST(MediaCtrlPackets, PeekTypeNeedsTwoBytes) {
  const char payload[] = {0x21, 0x00, 0x01};
  EXPECT_EQ(MediaCtrlRecord::PeekType(payload, 0), -1);
  EXPECT_EQ(MediaCtrlRecord::PeekType(payload, 1), -1);
  // The type is the first two bytes, low byte first: 21 00 is 33. The third byte has no influence.
  EXPECT_EQ(MediaCtrlRecord::PeekType(payload, 2), 33);
  EXPECT_EQ(MediaCtrlRecord::PeekType(nullptr, 2), -1);
}

TEST(MediaCtrlPackets, LossRequestDatagram) {
  RtpLossRequest request;
  request.userId = -7;
  request.media = 1;
  request.ssrc = 0xa1b2c3d4u;
  request.sequence = 0xfffe;
  request.timeStamp = 0x01020304u;
  char out[64];
  // 12 bytes of RTP header and 16 of payload.
  ASSERT_EQ(request.Build(out, sizeof(out)), 28);
  // The same values in the oracle's terms: 65534 is 0xfffe, 16909060 is 0x01020304 and 2712847316
  // is 0xa1b2c3d4. The payload opens with the user id -7 as eight bytes, low byte first, followed
  // by media 1.
  const std::string expected = mediatest::OracleDatagram(
      R"({"pt":104,"seq":65534,"ts":16909060,"ssrc":2712847316,"payload":"f9ffffffffffffff0100000000000000"})");
  EXPECT_EQ(testsupport::toHex(out, 28), testsupport::toHex(expected.data(), expected.size()));
  EXPECT_EQ(request.Build(out, 27), 0);

  // Reads back from the same buffer, so this also depends on the refused Build above leaving the
  // datagram intact. The last argument is the datagram's length within the 64-byte buffer.
  CRtpDataFrame packet(out, sizeof(out), 28);
  RtpLossRequest read;
  ASSERT_TRUE(read.Read(packet));
  EXPECT_EQ(read.userId, -7);
  EXPECT_EQ(read.media, 1);
  EXPECT_EQ(read.ssrc, 0xa1b2c3d4u);
  EXPECT_EQ(read.sequence, 0xfffe);
  // The same bytes declared one shorter must be refused, although the missing byte is still in the
  // buffer.
  CRtpDataFrame shortPacket(out, sizeof(out), 27);
  EXPECT_FALSE(read.Read(shortPacket));
}

}  // namespace
