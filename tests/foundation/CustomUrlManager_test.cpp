#include "foundation/CustomUrlManager.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

using Dict = std::map<std::string, std::string>;

// When present is false the parser must return no item, and the other fields are not compared.
struct Expected {
  bool present;
  std::optional<std::string> protocalName;
  std::optional<std::string> appName;
  std::optional<std::string> action;
  Dict dict;
};

TEST(CustomUrlManagerTest, Grammar) {
  const std::string none;
  struct Case {
    std::string link;
    Expected expected;
  };
  // An unknown scheme, compared with case, gives an item with nothing set, while a wrong app name
  // under the known scheme gives no item. A pair that is empty or lacks a colon ends the reading,
  // so 1:5;;3:x keeps just 1. Values are percent-decoded after the split, which lets a%3Ab%3Bc
  // become a:b;c; keys stay as written, and + does not turn into a space.
  const Case cases[] = {
      {"kuvkuv://kuvkuv::1::1:12345", {true, "kuvkuv", "kuvkuv", "1", {{"1", "12345"}}}},
      {"kuvkuv://kuvkuv::2::3:a%3Ab%3Bc", {true, "kuvkuv", "kuvkuv", "2", {{"3", "a:b;c"}}}},
      {"kuvkuv://kuvkuv::5::", {true, "kuvkuv", "kuvkuv", "5", {}}},
      {"kuvkuv://kuvkuv::1", {true, "kuvkuv", std::nullopt, std::nullopt, {}}},
      {"kuvkuv://other::1::1:5", {false, {}, {}, {}, {}}},
      {"other://kuvkuv::1::1:5", {true, std::nullopt, std::nullopt, std::nullopt, {}}},
      {"KUVKUV://kuvkuv::1::1:5", {true, std::nullopt, std::nullopt, std::nullopt, {}}},
      {"kuvkuv:/x", {false, {}, {}, {}, {}}},
      {"", {false, {}, {}, {}, {}}},
      {"kuvkuv://kuvkuv::1::1:5;;3:x", {true, "kuvkuv", "kuvkuv", "1", {{"1", "5"}}}},
      {"kuvkuv://kuvkuv::1::1:5;", {true, "kuvkuv", "kuvkuv", "1", {{"1", "5"}}}},
      {"kuvkuv://kuvkuv::1::1:5;x;3:y", {true, "kuvkuv", "kuvkuv", "1", {{"1", "5"}}}},
      {"kuvkuv://kuvkuv::1::1:a:b", {true, "kuvkuv", "kuvkuv", "1", {{"1", "a"}}}},
      {"kuvkuv://kuvkuv::1::1:5;1:6", {true, "kuvkuv", "kuvkuv", "1", {{"1", "6"}}}},
      {"kuvkuv://kuvkuv::1::1:a+b", {true, "kuvkuv", "kuvkuv", "1", {{"1", "a+b"}}}},
      {"kuvkuv://kuvkuv::1::1:%E4%B8%AD", {true, "kuvkuv", "kuvkuv", "1", {{"1", "中"}}}},
      {"kuvkuv://kuvkuv::1::%31:5", {true, "kuvkuv", "kuvkuv", "1", {{"%31", "5"}}}},
      {"kuvkuv://kuvkuv::3::4:9;9:%E5%B0%8F%E7%8E%8B;5:10;6:20",
       {true, "kuvkuv", "kuvkuv", "3", {{"4", "9"}, {"9", "小王"}, {"5", "10"}, {"6", "20"}}}},
      // Text after a third "::" or a second "://" is ignored; an empty value is a value.
      {"kuvkuv://kuvkuv::8::21:2::ignored", {true, "kuvkuv", "kuvkuv", "8", {{"21", "2"}}}},
      {"kuvkuv://kuvkuv::8::21:2://x", {true, "kuvkuv", "kuvkuv", "8", {{"21", "2"}}}},
      {"kuvkuv://kuvkuv::2::3:", {true, "kuvkuv", "kuvkuv", "2", {{"3", ""}}}},
      // A value that does not decode is left out; the pairs around it stay.
      {"kuvkuv://kuvkuv::1::1:5;3:%ZZ;4:%E4%B8;7:x%;8:ok", {true, "kuvkuv", "kuvkuv", "1", {{"1", "5"}, {"8", "ok"}}}},
  };
  for (const auto& c : cases) {
    const auto item = CustomUrlManager::seperateUrlWithUrl(c.link);
    ASSERT_EQ(item.has_value(), c.expected.present) << c.link;
    // Absence was expected here, since the assertion above ends the test on a mismatch.
    if (!item) continue;
    EXPECT_EQ(item->protocalName, c.expected.protocalName) << c.link;
    EXPECT_EQ(item->appName, c.expected.appName) << c.link;
    EXPECT_EQ(item->action, c.expected.action) << c.link;
    EXPECT_EQ(item->customUrlDict, c.expected.dict) << c.link;
    EXPECT_FALSE(item->url.has_value()) << c.link;
  }
}

TEST(CustomUrlManagerTest, IsValidAction) {
  const auto tap = CustomUrlManager::seperateUrlWithUrl("kuvkuv://kuvkuv::3::4:9");
  EXPECT_TRUE(CustomUrlManager::isValidAction(CustomUrlActionChatUserTap, tap));
  // The action is compared whole: 30 does not match 3.
  EXPECT_FALSE(CustomUrlManager::isValidAction("30", tap));
  EXPECT_FALSE(CustomUrlManager::isValidAction("3", std::nullopt));
  // This item exists but its action is unset, and an empty action must not match that.
  EXPECT_FALSE(CustomUrlManager::isValidAction("", CustomUrlManager::seperateUrlWithUrl("other://kuvkuv::3::4:9")));
  EXPECT_FALSE(CustomUrlManager::isValidAction("", CustomUrlManager::seperateUrlWithUrl("kuvkuv://kuvkuv::3")));
  // The scheme word is not looked at.
  CustomUrlItem item;
  item.appName = "kuvkuv";
  item.action = "1";
  EXPECT_TRUE(CustomUrlManager::isValidAction(CustomUrlActionEnterRoom, &item));
  // The key constant has to equal the text before the colon in 4:9.
  EXPECT_EQ(tap->customUrlDict.at(CustomUrlKeyUserId), "9");
}

}  // namespace
