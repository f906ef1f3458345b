/*
 * Turns server list entries in JSON into items of four strings and checks the fields, the port
 * test and the description text. Each entry is parsed both as plain and as ordered JSON, and the
 * two items must describe themselves alike. Conversion and port checking are separate steps: the
 * port is kept as text, and whether it can be used is decided only when asked.
 */
#include "foundation/SvrItem.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

TEST(SvrItemTest, FieldsFromAServerListEntry) {
  struct Case {
    const char* entry;
    SvrItem expected;
  };
  const auto make = [](const char* a, const char* p, const char* t, const char* id) {
    SvrItem s;
    s.svrAddr = a, s.svrPort = p, s.svrType = t, s.svrID = id;
    return s;
  };
  // Numbers become their decimal text, so 8080 and "9000" both end up as strings. A missing key
  // and an explicit null both leave the field empty.
  const Case cases[] = {
      {R"({"address":"10.0.0.7","port":8080,"ispType":2,"serverID":"s1"})", make("10.0.0.7", "8080", "2", "s1")},
      {R"({"address":"cqs.example","port":"9000","ispType":"1"})", make("cqs.example", "9000", "1", "")},
      {R"({"address":"h","port":null,"ispType":0,"serverID":12})", make("h", "", "0", "12")},
      {R"({})", make("", "", "", "")},
  };
  for (const auto& c : cases) {
    const SvrItem got = SvrItem::svrItemWithDictionary(nlohmann::json::parse(c.entry));
    EXPECT_EQ(got.svrAddr, c.expected.svrAddr) << c.entry;
    EXPECT_EQ(got.svrPort, c.expected.svrPort) << c.entry;
    EXPECT_EQ(got.svrType, c.expected.svrType) << c.entry;
    EXPECT_EQ(got.svrID, c.expected.svrID) << c.entry;
    // The description contains all four fields, so this one comparison covers the whole item.
    const SvrItem ordered(nlohmann::ordered_json::parse(c.entry));
    EXPECT_EQ(ordered.description(), got.description());
  }
  // An array has no keys to look up; the item must come out empty instead of throwing.
  EXPECT_EQ(SvrItem(nlohmann::json::array()).svrAddr, "");
}

TEST(SvrItemTest, OnlyPortsThatFitAreUsable) {
  // The usable range is 1 to 65535. The text must be a number as a whole: "80a" and " 80" fail
  // although a lenient parser would read 80 from both.
  const struct {
    const char* port;
    bool usable;
  } cases[] = {{"1", true},   {"4005", true}, {"65535", true}, {"0", false},   {"65536", false},       {"70000", false},
               {"-1", false}, {"", false},    {"80a", false},  {" 80", false}, {"999999999999", false}};
  for (const auto& c : cases) {
    SvrItem s;
    s.svrPort = c.port;
    EXPECT_EQ(s.hasUsablePort(), c.usable) << c.port;
  }
}

TEST(SvrItemTest, Description) {
  SvrItem s;
  s.svrAddr = "1.2.3.4";
  s.svrPort = "80";
  s.svrType = "3";
  s.svrID = "x";
  EXPECT_EQ(s.description(), "address=1.2.3.4 \n port=80 \n ispType=3 \n serverID=x");
}

}  // namespace
