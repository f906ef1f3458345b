/*
 * Builds RTP datagrams through the frame's setters and compares them byte for byte with those of a
 * separate encoder, then runs that encoder's output back through the parser. When writing, the
 * header flags are set first, then SetPayload fills the body and Datagram reads header and body
 * back as one string. When reading, received bytes are wrapped in a frame, and ParseDatagram
 * decides whether they hold a complete header and some payload. The remaining tests cover buffers
 * too short for their header, flags that share a byte, and frames that are copied or enlarged.
 */
#include "media/CRtpDataFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/RtpOracle.h"
#include "support/TestSupport.h"

namespace {

using mediatest::OracleDatagram;
using mediatest::OracleDatagrams;

// Copies by explicit length, so zero bytes in the header or payload survive; building from a plain
// C string would stop at the first one.
std::string Datagram(const CRtpDataFrame& frame) { return std::string(frame.GetBuffer(), frame.GetFrameDataLen()); }

// GetPayload() points just past the header, so the extension flag and length must be final before
// this call. The caller must also keep header plus payload within the frame's capacity.
void SetPayload(CRtpDataFrame& frame, const std::string& payload) {
  std::memcpy(frame.GetPayload(), payload.data(), payload.size());
  frame.SetPayloadLength(static_cast<uint16_t>(payload.size()));
}

TEST(CRtpDataFrame, WritesHeadersLikeTheIndependentEncoder) {
  auto expected = OracleDatagrams({
      R"({"pt":96,"m":true,"seq":4660,"ts":2309737967,"ssrc":1,"payload":"aabbcc"})",
      R"({"x":true,"pt":103,"seq":1,"ts":1000,"profile":1,"extlen":0,"payload":"1e00"})",
      R"({"x":true,"p":true,"pt":103,"seq":65535,"ts":7,"profile":0,"extlen":0,"payload":"00112233"})",
      R"({"pt":104,"seq":9,"ts":5,"ssrc":305419896,"payload":"0102030405060708010000000000000000"})",
  });

  CRtpDataFrame media(1560);
  media.SetPayloadType(static_cast<EnumPayloadTypes>(96));
  // The marker is bit 0x80 of the byte that holds the payload type: 0x80 + 96 gives 0xe0. The
  // timestamp below is 0x89abcdef, which travels as ef cd ab 89.
  media.SetMarker(true);
  media.SetSequenceNumber(0x1234);
  media.SetTimeStamp(2309737967u);
  media.SetSSRC(1);
  SetPayload(media, "\xaa\xbb\xcc");
  EXPECT_EQ(testsupport::toHex(Datagram(media).data(), 12), testsupport::toHex(expected[0].data(), 12));
  EXPECT_EQ(Datagram(media), expected[0]);
  // Sequence 0x1234 travels as 34 12, SSRC 1 as 01 00 00 00.
  EXPECT_EQ(testsupport::toHex(Datagram(media).data(), 12), "c0e03412efcdab8901000000");

  CRtpDataFrame control(1560);
  control.SetPayloadType(ePayloadCtrl);
  control.SetExtendMark(true);
  control.SetExtProfile(1);
  control.SetExtProLen(0);
  control.SetSequenceNumber(1);
  control.SetTimeStamp(1000);
  // 12 fixed bytes plus 4 for the extension's profile and length, with an extension length of 0.
  EXPECT_EQ(control.GetHeaderSize(), 16);
  // The explicit length of 2 keeps the trailing zero byte, which a conversion from a plain literal
  // would drop.
  SetPayload(control, std::string("\x1e\x00", 2));
  EXPECT_EQ(Datagram(control), expected[1]);
  // 0xC0 is version 3 and 0x10 the extension bit. The padded frame below adds 0x20 for P, giving
  // 0xF0.
  EXPECT_EQ(static_cast<uint8_t>(Datagram(control)[0]), 0xD0);
  EXPECT_EQ(static_cast<uint8_t>(Datagram(control)[1]), 0x67);

  // Profile and extension length are not set on this frame although the expected datagram has both
  // as 0, so a new frame must start with them zeroed.
  CRtpDataFrame padded(1560);
  padded.SetPayloadType(ePayloadCtrl);
  padded.SetExtendMark(true);
  padded.SetFillMark(true);
  padded.SetSequenceNumber(65535);
  padded.SetTimeStamp(7);
  SetPayload(padded, std::string("\x00\x11\x22\x33", 4));
  EXPECT_EQ(Datagram(padded), expected[2]);
  EXPECT_EQ(static_cast<uint8_t>(Datagram(padded)[0]), 0xF0);

  CRtpDataFrame loss(1560);
  loss.SetPayloadType(ePayloadLostReq);
  loss.SetSequenceNumber(9);
  loss.SetTimeStamp(5);
  loss.SetSSRC(305419896);
  SetPayload(loss, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x01\0\0\0\0\0\0\0\0", 17));
  EXPECT_EQ(loss.GetHeaderSize(), 12);
  EXPECT_EQ(Datagram(loss), expected[3]);
}

TEST(CRtpDataFrame, ReadsReceivedDatagrams) {
  struct Case {
    const char* description;
    bool usable;
    int header;   // GetHeaderSize of the bytes
    int payload;  // payload length when usable
  };
  // The header size is 12 + 4 x CC, plus 4 + extlen when X is set. An extlen of 32767 gives 32783,
  // beyond the 16-bit signed range, and a negative one gives -1. A datagram that ends exactly at
  // its header is refused, since at least one payload byte is required.
  std::vector<Case> cases = {
      // CC 2 and X: profile at 20, header 12 + 8 + 4 + 6 (extension length in bytes).
      {R"({"cc":2,"x":true,"profile":7,"extlen":6,"pt":96,"payload":"010203"})", true, 30, 3},
      {R"({"pt":96,"payload":"01"})", true, 12, 1},
      {R"({"pt":96,"payload":"0102","truncate":11})", false, 12, 0},
      {R"({"x":true,"pt":103,"truncate":12})", false, 16, 0},
      {R"({"pt":96})", false, 12, 0},
      {R"({"x":true,"pt":103,"extlen":0})", false, 16, 0},
      {R"({"x":true,"pt":103,"extlen":-1,"extdata":"","payload":"0102030405"})", false, -1, 0},
      {R"({"x":true,"pt":103,"extlen":-32768,"extdata":"","payload":"0102030405"})", false, -1, 0},
      {R"({"x":true,"pt":96,"extlen":32767,"extdata":"","payload":"00"})", false, 32783, 0},
      {R"({"cc":15,"x":true,"pt":96,"truncate":73})", false, 76, 0},
      {R"({"cc":15,"pt":96,"payload":"01"})", true, 72, 1},
      {R"({"x":true,"pt":96,"extlen":4,"payload":"01"})", true, 20, 1},
  };
  std::vector<std::string> descriptions;
  for (const auto& c : cases) descriptions.emplace_back(c.description);
  auto datagrams = OracleDatagrams(descriptions);
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& bytes = datagrams[i];
    // Received into a larger buffer, as the receive threads do.
    std::vector<char> buffer(1576, 0);
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    // Bytes past the datagram are zero here, so a cut-off extension length reads as 0: CC 15 with
    // X cut to 73 bytes still reports 12 + 60 + 4 = 76, and is refused because 76 exceeds 73.
    CRtpDataFrame frame(buffer.data(), static_cast<int>(buffer.size()), static_cast<int>(bytes.size()));
    EXPECT_EQ(frame.ParseDatagram(static_cast<int>(bytes.size())), cases[i].usable) << cases[i].description;
    EXPECT_EQ(frame.GetHeaderSize(), cases[i].header) << cases[i].description;
    EXPECT_EQ(frame.GetPayloadLength(), cases[i].payload) << cases[i].description;
  }
  // ParseDatagram is not called on this frame, so the constructor alone must derive the payload
  // length from the size it is given: 33 - 30 = 3.
  CRtpDataFrame first(datagrams[0].data(), static_cast<int>(datagrams[0].size()),
                      static_cast<int>(datagrams[0].size()));
  EXPECT_EQ(first.GetExtProfile(), 7);
  EXPECT_EQ(first.GetExtProLen(), 6);
  EXPECT_EQ(first.GetPayloadLength(), 3);
}

TEST(CRtpDataFrame, AcceptsAFullSizeDatagram) {
  std::string payload(1560 - 16, 'z');
  std::string bytes =
      OracleDatagram(R"({"x":true,"pt":103,"payload":")" + testsupport::toHex(payload.data(), payload.size()) + "\"}");
  ASSERT_EQ(bytes.size(), 1560u);
  CRtpDataFrame frame(bytes.data(), 1560, 1560);
  EXPECT_TRUE(frame.ParseDatagram(1560));
  EXPECT_EQ(frame.GetPayloadLength(), 1544);
  EXPECT_FALSE(frame.ParseDatagram(1561));  // more than the buffer holds
}

TEST(CRtpDataFrame, HeaderFieldsReadOnlyInsideTheBuffer) {
  // Four bytes claiming 15 CSRCs and an extension: nothing may be read past them.
  std::vector<char> tiny = {static_cast<char>(0xDF), 0x60, 0, 0};
  CRtpDataFrame frame(tiny.data(), 4, 4);
  // The extension length would lie at offset 74 (12 + 60 + 2), outside the four bytes, so no
  // header size can be worked out. The SSRC at offset 8 is out of reach too, and the getters fall
  // back to 0 or null.
  EXPECT_EQ(frame.GetHeaderSize(), -1);
  EXPECT_EQ(frame.GetExtProfile(), 0);
  EXPECT_EQ(frame.GetSSRC(), 0u);
  EXPECT_EQ(frame.GetPayloadLength(), 0);
  EXPECT_EQ(frame.GetPayload(), nullptr);
  frame.SetSSRC(5);  // ignored, out of range
}

TEST(CRtpDataFrame, MarkerPadAndPayloadTypeFlags) {
  CRtpDataFrame frame(100);
  frame.SetMarker(true);
  frame.SetPayloadType(static_cast<EnumPayloadTypes>(97));
  EXPECT_TRUE(frame.GetMarker());
  EXPECT_EQ(frame.GetPayloadType(), 97);
  // Type and marker share a byte, so each setter must keep the other's bits: 0xE1 becomes 0xE7
  // here, then 0x67 once the marker is cleared.
  frame.SetPayloadType(ePayloadCtrl);
  EXPECT_TRUE(frame.GetMarker());
  EXPECT_EQ(frame.GetPayloadType(), 103);
  frame.SetMarker(false);
  EXPECT_EQ(frame.GetPayloadType(), 103);

  SetPayload(frame, "abc\x07");
  EXPECT_EQ(frame.GetExDataLen(), 0);  // no P: the last byte is payload
  // With P set, the last payload byte is read as the pad count, here 7.
  frame.SetFillMark(true);
  EXPECT_EQ(frame.GetExDataLen(), 7);
  frame.SetFillMark(false);
  EXPECT_EQ(static_cast<uint8_t>(frame.GetBuffer()[0]), 0xC0);
}

TEST(CRtpDataFrame, AssignmentAndGrowthKeepHeaderAndPayload) {
  CRtpDataFrame big(1560);
  big.SetExtendMark(true);
  big.SetExtProfile(2);
  big.SetSequenceNumber(77);
  SetPayload(big, std::string(900, 'q'));

  CRtpDataFrame small(100);
  // The source holds 16 + 900 = 916 bytes and the target has room for 100, so assignment has to
  // enlarge the buffer before copying.
  small = big;
  EXPECT_GE(small.GetCapacity(), big.GetFrameDataLen());
  EXPECT_EQ(Datagram(small), Datagram(big));
  EXPECT_EQ(small.GetSequenceNumber(), 77);

  CRtpDataFrame grown(20);
  SetPayload(grown, "hello");
  grown.SetSSRC(42);
  grown.MallocFrameBuff(2000);
  EXPECT_EQ(grown.GetCapacity(), 2000);
  EXPECT_EQ(grown.GetSSRC(), 42u);
  EXPECT_EQ(std::string(grown.GetPayload(), 5), "hello");
  grown.MallocFrameBuff(10);  // never shrinks
  EXPECT_EQ(grown.GetCapacity(), 2000);
}

}  // namespace
