/*
 * Checks the null-tolerant collection helpers in three groups: indexed reads, kind tests and
 * writes to a map. Reads and kind tests work through pointers, where null stands for nothing,
 * while the write helper takes optionals, where an empty key means skip and an empty value means
 * erase. The tests share no state.
 */
#include "foundation/CollectionAdditions.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace {

TEST(CollectionAdditionsTest, ObjectOrNilAtIndex) {
  const auto one = nlohmann::json::parse(R"(["a"])");
  const auto empty = nlohmann::json::array();
  const auto object = nlohmann::json::parse(R"({"0":1})");
  struct Case {
    const nlohmann::json* array;
    long index;
    const char* expected;  // null: nothing
  };
  // An object with the key "0" is not an array, so index 0 finds nothing in it; -1 must be
  // rejected, not wrapped to a large unsigned index.
  const Case cases[] = {
      {&one, 0, "a"}, {&one, -1, nullptr}, {&one, 1, nullptr}, {&empty, 0, nullptr}, {&object, 0, nullptr},
  };
  for (const auto& c : cases) {
    const nlohmann::json* got = objectOrNilAtIndex(*c.array, c.index);
    if (c.expected == nullptr) {
      EXPECT_EQ(got, nullptr) << c.array->dump() << " at " << c.index;
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(*got, c.expected);
    }
    // The two functions must agree: an index is contained exactly when the read returns a pointer.
    EXPECT_EQ(containsIndex(*c.array, c.index), c.expected != nullptr);
  }
  const std::vector<int> v{7};
  EXPECT_EQ(*objectOrNilAtIndex(v, 0), 7);
  EXPECT_EQ(objectOrNilAtIndex(v, 1), nullptr);
  EXPECT_EQ(objectOrNilAtIndex(v, -1), nullptr);
}

TEST(CollectionAdditionsTest, KindTests) {
  const auto dict = nlohmann::json::parse(R"({"a":[1]})");
  const auto ordered = nlohmann::ordered_json::parse(R"({"a":[1]})");
  const nlohmann::json null;
  const nlohmann::json text = "x";
  EXPECT_TRUE(isNSDictionary(&dict));
  EXPECT_TRUE(isNSDictionary(&ordered));
  EXPECT_FALSE(isNSDictionary(&null));
  // The cast gives the null pointer a JSON type, which a bare nullptr lacks.
  EXPECT_FALSE(isNSDictionary(static_cast<const nlohmann::json*>(nullptr)));
  EXPECT_TRUE(isNSArray(&dict["a"]));
  EXPECT_TRUE(isNSArray(&ordered["a"]));
  EXPECT_FALSE(isNSArray(&dict));
  EXPECT_FALSE(isNSArray(&text));
  EXPECT_FALSE(isNSArray(static_cast<const nlohmann::json*>(nullptr)));
}

TEST(CollectionAdditionsTest, SetObjectOrNil) {
  std::map<std::string, std::string> m{{"k", "v"}};
  setObjectOrNil(m, std::nullopt, std::optional<std::string>("x"));
  EXPECT_EQ(m.size(), 1u);
  setObjectOrNil(m, std::optional<std::string>("k"), std::optional<std::string>("w"));
  EXPECT_EQ(m.at("k"), "w");
  setObjectOrNil(m, std::optional<std::string>("n"), std::optional<std::string>("1"));
  EXPECT_EQ(m.at("n"), "1");
  // An empty value removes the key: the map shrinks from k and n to n alone, hence size 1.
  setObjectOrNil(m, std::optional<std::string>("k"), std::nullopt);
  EXPECT_EQ(m.count("k"), 0u);
  EXPECT_EQ(m.size(), 1u);
}

}  // namespace
