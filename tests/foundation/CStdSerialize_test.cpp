/*
 * Pins the byte format and the failure rules of a serializer whose mode, STORE or LOAD, is set at
 * construction, so one list of Serialize calls both writes and reads a record. Each field moves a
 * position that GetDataLen reports, and the order of calls is the format. A field that does not
 * fit throws an int, which records turn into a failed result or, for optional trailing fields,
 * into a default.
 */
#include "foundation/CStdSerialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using testsupport::toHex;

// Stores one field into a buffer of `capacity` and answers the bytes, or
// "throw" when the field failed, with the position after the attempt.
struct StoreResult {
  std::string hex;
  int position;
};
StoreResult Store(int capacity, const std::function<void(CStdSerialize&)>& field) {
  std::vector<char> buf(static_cast<size_t>(capacity) + 1);
  // Declared outside the try block so that the handler can still read the position after a throw.
  CStdSerialize s(buf.data(), capacity, CStdSerialize::STORE);
  try {
    field(s);
  } catch (int code) {
    EXPECT_EQ(code, -1);
    return {"throw", s.GetDataLen()};
  }
  return {toHex(buf.data(), static_cast<size_t>(s.GetDataLen())), s.GetDataLen()};
}

TEST(CStdSerializeTest, IntegersAreLittleEndianOfTheirWidth) {
  struct Case {
    const char* name;
    std::function<void(CStdSerialize&)> field;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {"u16 0x1234",
       [](CStdSerialize& s) {
         // Fields are passed as variables, not literals, because the same call writes into them
         // when loading.
         unsigned short v = 0x1234;
         s.Serialize(v);
       },
       "3412"},
      {"i32 -2",
       [](CStdSerialize& s) {
         int v = -2;
         s.Serialize(v);
       },
       "feffffff"},
      {"bool true",
       [](CStdSerialize& s) {
         bool v = true;
         s.Serialize(v);
       },
       "01"},
      {"u8 0xAB",
       [](CStdSerialize& s) {
         unsigned char v = 0xAB;
         s.Serialize(v);
       },
       "ab"},
      {"i8 -1",
       [](CStdSerialize& s) {
         signed char v = -1;
         s.Serialize(v);
       },
       "ff"},
      {"i16 -300",
       [](CStdSerialize& s) {
         // As 16 bits, -300 is 65536 - 300 = 65236 or 0xFED4, stored low byte first as d4 fe.
         short v = -300;
         s.Serialize(v);
       },
       "d4fe"},
      {"u32",
       [](CStdSerialize& s) {
         unsigned v = 0xA1B2C3D4;
         s.Serialize(v);
       },
       "d4c3b2a1"},
      {"i64",
       [](CStdSerialize& s) {
         long long v = 0x0102030405060708LL;
         s.Serialize(v);
       },
       "0807060504030201"},
      {"int64_t",
       [](CStdSerialize& s) {
         // int64_t is long on some platforms and long long on others, so this checks that it also
         // resolves to eight bytes.
         int64_t v = -2;
         s.Serialize(v);
       },
       "feffffffffffffff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Store(16, c.field).hex, c.hex) << c.name;
  }
}

TEST(CStdSerializeTest, IntegerEndingAtCapacityFitsOneByteLessThrows) {
  auto twoInts = [](CStdSerialize& s) {
    unsigned short a = 1;
    int b = 2;
    s.Serialize(a);
    s.Serialize(b);
  };
  EXPECT_EQ(Store(6, twoInts).hex, "010002000000");
  // The short takes two of the five bytes, and the three left are too few for the int.
  const auto failed = Store(5, twoInts);
  EXPECT_EQ(failed.hex, "throw");
  EXPECT_EQ(failed.position, 2);  // the failed int moved nothing
}

TEST(CStdSerializeTest, LoadReadsWhatStoreWrote) {
  char buf[64];
  bool b = true;
  unsigned char u8 = 200;
  short i16 = -7;
  unsigned short u16 = 65000;
  int i32 = -123456;
  unsigned u32 = 4000000000U;
  long long i64 = -9000000000LL;
  char text[41] = "hello";
  char block[4] = {1, 2, 3, 4};
  // The same list serves both directions, so writing and reading cannot differ in order or width.
  auto fields = [&](CStdSerialize& s) {
    s.Serialize(b);
    s.Serialize(u8);
    s.Serialize(i16);
    s.Serialize(u16);
    s.Serialize(i32);
    s.Serialize(u32);
    s.Serialize(i64);
    s.Serialize(text, sizeof text);
    s.Serialize(block, 4, sizeof block);
  };
  CStdSerialize out(buf, sizeof buf, CStdSerialize::STORE);
  fields(out);
  const int len = out.GetDataLen();
  // The text takes a two-byte count and five characters without a terminator; the block is four
  // raw bytes with no count. The total is 33.
  EXPECT_EQ(len, 1 + 1 + 2 + 2 + 4 + 4 + 8 + 2 + 5 + 4);

  b = false, u8 = 0, i16 = 0, u16 = 0, i32 = 0, u32 = 0, i64 = 0;
  // Filled without a terminator, so the load has to write its own after "hello".
  std::memset(text, 'x', sizeof text);
  std::memset(block, 0, sizeof block);
  // The capacity is the exact length stored, so reading a byte too many would throw.
  CStdSerialize in(buf, len, CStdSerialize::LOAD);
  fields(in);
  EXPECT_EQ(in.GetDataLen(), len);
  EXPECT_TRUE(b);
  EXPECT_EQ(u8, 200);
  EXPECT_EQ(i16, -7);
  EXPECT_EQ(u16, 65000);
  EXPECT_EQ(i32, -123456);
  EXPECT_EQ(u32, 4000000000U);
  EXPECT_EQ(i64, -9000000000LL);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(block[3], 4);
}

TEST(CStdSerializeTest, AnyNonZeroByteReadsAsTrue) {
  char buf[] = {0x00, 0x02, static_cast<char>(0xFF)};
  CStdSerialize s(buf, 3, CStdSerialize::LOAD);
  // Each value starts as the opposite of what is expected, so a field left unwritten fails.
  bool v[3] = {true, false, false};
  for (bool& b : v) s.Serialize(b);
  EXPECT_FALSE(v[0]);
  EXPECT_TRUE(v[1]);
  EXPECT_TRUE(v[2]);
}

TEST(CStdSerializeTest, StringStoreLimits) {
  const std::string forty(40, 'a');
  const std::string fortyOne(41, 'a');
  struct Case {
    std::string text;
    int capacity;
    std::string hex;  // "throw" when refused
  };
  // The count is two bytes, low byte first: 40 characters give 2800. Storing "abc" needs 2 + 3 = 5
  // bytes, one more than the capacity of 4.
  const std::vector<Case> cases = {
      {"", 8, "0000"},         {"ab", 8, "02006162"}, {forty, 64, "2800" + toHex(forty.data(), 40)},
      {fortyOne, 64, "throw"},  // 41 bytes do not fit a 41-byte array with its terminator
      {"abc", 4, "throw"},      // count fits, bytes do not
      {"", 1, "throw"},         // not even the count fits
  };
  for (const auto& c : cases) {
    // One byte larger than the size passed to Serialize, so that 41 characters still end in a
    // terminator.
    char text[42] = {};
    std::memcpy(text, c.text.data(), c.text.size());
    EXPECT_EQ(Store(c.capacity, [&](CStdSerialize& s) { s.Serialize(text, 41); }).hex, c.hex) << c.text;
  }
}

TEST(CStdSerializeTest, StringLoadLimits) {
  struct Case {
    const char* name;
    std::string wire;  // hex
    bool ok;
    std::string text;
    int position;  // after the attempt
  };
  const std::string forty(40, 'b');
  // A count that can be read is consumed even if the text is then refused, so those failures end
  // at position 2. When the count itself is cut short, the position stays at 0.
  const std::vector<Case> cases = {
      {"empty", "0000", true, "", 2},
      {"forty", "2800" + toHex(forty.data(), 40), true, forty, 42},
      {"count 41", "2900" + toHex(std::string(41, 'b').data(), 41), false, "", 2},
      {"count beyond the bytes", "05006162", false, "", 2},
      {"no count", "05", false, "", 0},
  };
  for (const auto& c : cases) {
    auto bytes = testsupport::fromHex(c.wire);
    char text[41];
    std::memset(text, 'z', sizeof text);
    // Makes the text empty before the load, which is what a failed load must leave behind.
    text[0] = '\0';
    CStdSerialize s(reinterpret_cast<char*>(bytes.data()), static_cast<long>(bytes.size()), CStdSerialize::LOAD);
    bool ok = true;
    try {
      s.Serialize(text, sizeof text);
    } catch (int) {
      ok = false;
    }
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(std::string(text), c.text) << c.name;  // a failed load copies nothing
    EXPECT_EQ(s.GetDataLen(), c.position) << c.name;
  }
}

TEST(CStdSerializeTest, BlockLongerThanItsArrayThrowsBeforeTouchingTheBuffer) {
  char buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  char data[4] = {1, 2, 3, 4};
  CStdSerialize s(buf, sizeof buf, CStdSerialize::STORE);
  // The arguments are the bytes to copy and the size of the array; 5 exceeds 4, although the
  // buffer has room for 8.
  EXPECT_THROW(s.Serialize(data, 5, 4), int);
  EXPECT_EQ(buf[0], 9);
  EXPECT_EQ(s.GetDataLen(), 0);
  EXPECT_NO_THROW(s.Serialize(data, 4, 4));
  EXPECT_EQ(buf[0], 1);
}

TEST(CStdSerializeTest, BlockPastCapacityThrows) {
  char buf[8] = {};
  char data[4] = {1, 2, 3, 4};
  CStdSerialize s(buf, 3, CStdSerialize::STORE);
  EXPECT_THROW(s.Serialize(data, 4, 4), int);
  EXPECT_EQ(s.GetDataLen(), 0);
  // The failed block used no space, so the same serializer still accepts three bytes and ends
  // exactly at its capacity.
  s.Serialize(data, 3, 4);
  EXPECT_EQ(s.GetDataLen(), 3);
}

// A record in the house style: mandatory fields, then an optional trailing
// group of a later protocol version that keeps its defaults when cut off.
struct STRU_TEST_RECORD {
  int a = 0;
  char name[9] = {};
  unsigned char extra = 255;  // constructor default of the optional group
  // The outer catch fails the record when a mandatory field does not fit. The inner one ignores a
  // shortage at the optional field, leaving its default on load; on store the record is simply
  // written without it. New optional fields belong after the existing ones, or older data would be
  // misread.
  bool Serialize(CStdSerialize& s) {
    try {
      s.Serialize(a);
      s.Serialize(name, sizeof name);
      try {
        s.Serialize(extra);
      } catch (int) {
      }
    } catch (int) {
      return false;
    }
    return true;
  }
  // Writes the id, then the fields, and returns the bytes used. Zero means failure, and cannot be
  // a valid length because the id alone takes two bytes.
  int Pack(char* buffer, int capacity) {
    try {
      CStdSerialize s(buffer, capacity, CStdSerialize::STORE);
      unsigned short id = 4242;
      s.Serialize(id);
      if (!Serialize(s)) return 0;
      return s.GetDataLen();
    } catch (...) {
      return 0;
    }
  }
  bool UnPack(char* data, int length) {
    try {
      CStdSerialize s(data, length, CStdSerialize::LOAD);
      unsigned short id = 0;
      // The id is read to step past it; its value is not compared.
      s.Serialize(id);
      return Serialize(s);
    } catch (...) {
      return false;
    }
  }
};

TEST(CStdSerializeTest, RecordContract) {
  STRU_TEST_RECORD out;
  out.a = 7;
  std::strcpy(out.name, "kv");
  out.extra = 3;
  char buf[64];
  const int len = out.Pack(buf, sizeof buf);
  // 4242 is 0x1092, so the record opens with 92 10.
  EXPECT_EQ(toHex(buf, static_cast<size_t>(len)),
            "9210"
            "07000000"
            "02006b76"
            "03");
  // The id and the int need six bytes. This call shares buf with the loads below; any bytes it
  // writes match those already there, so the full record survives.
  EXPECT_EQ(out.Pack(buf, 5), 0) << "mandatory overrun fails the record";

  STRU_TEST_RECORD full;
  ASSERT_TRUE(full.UnPack(buf, len));
  EXPECT_EQ(full.extra, 3);

  STRU_TEST_RECORD older;  // the older version ends before the optional group
  // The record is 2 + 4 + 2 + 2 + 1 = 11 bytes, and dropping the last removes just the optional
  // field.
  ASSERT_TRUE(older.UnPack(buf, len - 1));
  EXPECT_EQ(older.a, 7);
  EXPECT_STREQ(older.name, "kv");
  EXPECT_EQ(older.extra, 255);

  STRU_TEST_RECORD cut;
  // Seven bytes end inside the count of the name, a mandatory field, so the load fails.
  EXPECT_FALSE(cut.UnPack(buf, 7));
}

}  // namespace
