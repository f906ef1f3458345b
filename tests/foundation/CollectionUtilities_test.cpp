// Shuffles, dictionary shortcuts and URL commands of the shared utility module.
#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/DictionaryShortcuts.h"
#include "foundation/RandomOrder.h"
#include "foundation/URLCommand.h"
#include "platform/NotificationCenter.h"

namespace {

// A draw that answers a scripted sequence and counts what was drawn.
struct Script {
  // Answers still to hand out, taken from the front; once they run out, draws return 0.
  std::deque<unsigned> values;
  int drawn = 0;
  // The returned callable holds a pointer to this Script, so the Script must outlive it; draws
  // through it change values and drawn here.
  RandomDraw draw() {
    return [this] {
      ++drawn;
      const unsigned v = values.empty() ? 0 : values.front();
      if (!values.empty()) values.pop_front();
      return v;
    };
  }
};

// The scripted draws make the results exact. Third case traced: n = 3 draws 1 and swaps 2 with 1,
// giving a c b; n = 2 draws 0 and swaps 1 with 0, giving c a b.
TEST(RandomOrder, FisherYatesExchangesFromTheEndWithTheDrawModuloN) {
  const struct {
    std::vector<std::string> in;
    std::deque<unsigned> draws;
    std::vector<std::string> out;
    // Expected number of draws: n - 1 for n elements, and 0 for one element or none, where the
    // scripted 9 stays unused.
    int drawn;
  } cases[] = {
      // n = 4: swap 3 and 0; n = 3: swap 2 and 0; n = 2: swap 1 and 0.
      {{"a", "b", "c", "d"}, {0, 0, 0}, {"b", "c", "d", "a"}, 3},
      // Draws are reduced modulo n: 7 % 4 = 3 (no move), 5 % 3 = 2 (no move), 3 % 2 = 1 (no move).
      {{"a", "b", "c", "d"}, {7, 5, 3}, {"a", "b", "c", "d"}, 3},
      {{"a", "b", "c"}, {1, 0}, {"c", "a", "b"}, 2},
      {{"a"}, {9}, {"a"}, 0},
      {{}, {9}, {}, 0},
  };
  for (const auto& c : cases) {
    // A fresh Script per case keeps the count and leftover answers out of the next one.
    Script script{c.draws};
    auto array = c.in;
    reRandomOrder(array, script.draw());
    EXPECT_EQ(array, c.out);
    EXPECT_EQ(script.drawn, c.drawn) << c.in.size() << " elements";
  }
  Script script{{0, 0, 0}};
  const std::vector<std::string> original{"a", "b", "c", "d"};
  EXPECT_EQ(randomOrderWithArray(original, script.draw()), (std::vector<std::string>{"b", "c", "d", "a"}));
  EXPECT_EQ(original, (std::vector<std::string>{"a", "b", "c", "d"}));  // a copy was shuffled
}

TEST(RandomOrder, AnyObjectAndTheSkippingAppends) {
  Script script{{5}};
  const std::vector<int> three{10, 20, 30};
  ASSERT_NE(anyObject(three, script.draw()), nullptr);
  // 5 % 3 = 2 picks the third element. A new Script is needed because the call above has used up
  // the 5, after which draws give 0. The temporary lives until the end of the full expression,
  // which covers the call.
  EXPECT_EQ(*anyObject(three, Script{{5}}.draw()), 30);
  // An empty vector has no valid index to draw, so the result is null.
  EXPECT_EQ(anyObject(std::vector<int>{}, script.draw()), nullptr);

  std::vector<int> v{1};
  addObjectOrNil<int>(v, std::nullopt);
  addObjectOrNil<int>(v, 2);
  EXPECT_EQ(v, (std::vector<int>{1, 2}));
  EXPECT_TRUE(insertObjectOrNil<int>(v, 3, 2));   // index == size appends
  EXPECT_FALSE(insertObjectOrNil<int>(v, 4, 4));  // beyond the size
  EXPECT_FALSE(insertObjectOrNil<int>(v, std::nullopt, 0));
  // Index 0 puts the value at the front; the two refused inserts above left the vector at 1, 2, 3.
  EXPECT_TRUE(insertObjectOrNil<int>(v, 0, 0));
  EXPECT_EQ(v, (std::vector<int>{0, 1, 2, 3}));
}

TEST(DictionaryShortcuts, ReadingsOfEachKindOfValue) {
  const auto d = nlohmann::ordered_json::parse(R"({
    "int": 42, "neg": -3, "float": 2.75, "text": "12abc", "word": "abc", "blank": "  -7", "big": 9007199254740993,
    "t": true, "f": false, "null": null, "list": [1], "object": {"a": 1},
    "yes": "Yes", "zero": "000", "one": "001", "no": "no"})");
  // Text is read from its leading number: "12abc" gives 12, "  -7" skips the blanks and "abc"
  // gives 0. The boolean reading differs: "Yes" is true though its integer is 0, while "000" is
  // false. 2.75 is cut to 2. The value of big is 2^53 + 1, which a double cannot hold, so its
  // double reading ends in 2 instead of 3.
  const struct {
    const char* key;
    int64_t integer;
    double dbl;
    bool boolean;
  } cases[] = {
      {"int", 42, 42, true},
      {"neg", -3, -3, true},
      {"float", 2, 2.75, true},
      {"text", 12, 12, true},
      {"word", 0, 0, false},
      {"blank", -7, -7, true},
      {"big", 9007199254740993, 9007199254740992.0, true},
      {"t", 1, 1, true},
      {"f", 0, 0, false},
      {"yes", 0, 0, true},
      {"zero", 0, 0, false},
      {"one", 1, 1, true},
      {"no", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(dict::integerForKey(d, c.key), c.integer);
    EXPECT_EQ(dict::longLongForKey(d, c.key), c.integer);
    // With -1 as the default, a 0 here proves that the value was read: "abc" counts as zero, not
    // as absent.
    EXPECT_EQ(dict::doubleForKey(d, c.key, -1), c.dbl);
    EXPECT_EQ(dict::boolForKey(d, c.key), c.boolean);
  }
  // Values that give no number: the default, or the not-found marker.
  for (const char* key : {"null", "list", "object", "missing"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(dict::integerForKey(d, key), 0);
    EXPECT_EQ(dict::integerForKey(d, key, 5), 5);
    EXPECT_EQ(dict::floatForKey(d, key, 1.5f), 1.5f);
    // A stored number equal to INT64_MAX would look the same as this marker. The unsigned variant
    // uses the same number, not UINT64_MAX.
    EXPECT_EQ(dict::integerOrNotFoundForKey(d, key), INT64_MAX);
    EXPECT_EQ(dict::unsignedIntegerOrNotFoundForKey(d, key), static_cast<uint64_t>(INT64_MAX));
  }
  // Present but without a boolean reading counts as yes; missing as no.
  EXPECT_TRUE(dict::boolForKey(d, "null"));
  EXPECT_TRUE(dict::boolForKey(d, "list"));
  EXPECT_FALSE(dict::boolForKey(d, "missing"));
  EXPECT_EQ(dict::unsignedIntegerForKey(d, "neg"), UINT64_MAX - 2);               // wraps as the platform does
  EXPECT_EQ(dict::integerForKey(nlohmann::ordered_json::array({1}), "0", 3), 3);  // not an object
}

TEST(DictionaryShortcuts, TextsAndKinds) {
  const auto d = nlohmann::ordered_json::parse(
      R"({"s": "x", "n": 5, "f": 1.5, "t": true, "null": null, "list": [1, "a"], "object": {"a": 1}})");
  // JSON null and a missing key both give no text, true reads as "1", and containers come back as
  // compact JSON.
  const struct {
    const char* key;
    std::optional<std::string> text;
  } cases[] = {{"s", "x"},
               {"n", "5"},
               {"f", "1.5"},
               {"t", "1"},
               {"null", std::nullopt},
               {"list", R"([1,"a"])"},
               {"object", R"({"a":1})"},
               {"missing", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(dict::stringForKey(d, c.key), c.text);
    // One column serves the variants with a fallback too: the default or the empty string replaces
    // a text that is absent.
    EXPECT_EQ(dict::stringForKey(d, c.key, "dflt"), c.text.value_or("dflt"));
    EXPECT_EQ(dict::stringOrEmptyStringForKey(d, c.key), c.text.value_or(""));
  }
  EXPECT_NE(dict::numberForKey(d, "n"), nullptr);
  EXPECT_EQ(dict::numberForKey(d, "s"), nullptr);
  EXPECT_NE(dict::arrayForKey(d, "list"), nullptr);
  EXPECT_EQ(dict::arrayForKey(d, "object"), nullptr);
  EXPECT_NE(dict::dictionaryForKey(d, "object"), nullptr);
  EXPECT_EQ(dict::dictionaryForKey(d, "null"), nullptr);

  // The braced key and value pair builds an object, not an array. Copying a missing key must add
  // no entry, not even a null one, so the dump gains n alone.
  nlohmann::ordered_json target = {{"keep", 1}};
  dict::checkDictionarySetObjectForKey(target, d, "n");
  dict::checkDictionarySetObjectForKey(target, d, "missing");
  EXPECT_EQ(target.dump(), R"({"keep":1,"n":5})");
}

TEST(URLCommandTest, HostQueryAndSelector) {
  // The host is split at its first dot, so a.b.c gives command a and type b.c. A query part
  // without = is dropped (x), a value ends at a second = (v=w gives v), and a value whose bytes
  // are not valid UTF-8 is left out (%E4 alone).
  const struct {
    const char* url;
    const char* command;
    std::optional<std::string> type;
    std::map<std::string, std::string> parameters;
  } cases[] = {
      {"kuvkuv://open?id=5&x", "open", std::nullopt, {{"id", "5"}}},
      {"kuvkuv://room.enter?id=1&id=2", "room", "enter", {{"id", "2"}}},  // a later key wins
      {"kuvkuv://a.b.c?k=v=w", "a", "b.c", {{"k", "v"}}},
      {"kuvkuv://say?text=%E4%B8%AD%20x&bad=%E4", "say", std::nullopt, {{"text", "中 x"}}},
      {"kuvkuv://plain", "plain", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto command = URLCommand::commandWithURLString(c.url);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->scheme, "kuvkuv");
    EXPECT_EQ(command->command, c.command);
    EXPECT_EQ(command->commandType, c.type);
    EXPECT_EQ(command->parameters, c.parameters);
    // The selector is built from the command without its type: room.enter gives roomWithCommand:.
    EXPECT_EQ(command->selector, std::string(c.command) + "WithCommand:");
  }
  EXPECT_FALSE(URLCommand::commandWithURLString(""));
}

struct RoomDelegate : URLCommandDelegate {
  std::vector<std::string> opened;
  // An empty function means the selector is unsupported, which the center reports as not
  // executable. The returned lambda captures this, so it must not be called after the delegate is
  // gone; at() throws if the command has no id.
  std::function<void(const URLCommand&)> operationForSelector(const std::string& selector) override {
    if (selector != "roomWithCommand:") return nullptr;
    return [this](const URLCommand& command) { opened.push_back(command.parameters.at("id")); };
  }
};

TEST(URLCommandTest, TheCenterCallsTheDelegateByNameAndAlwaysPosts) {
  // The center is shared, so an observer left registered here could still be called by later
  // tests.
  auto& center = URLCommandCenter::sharedURLCommandCenter();
  auto delegate = std::make_shared<RoomDelegate>();
  center.setDelegate(delegate);
  std::vector<std::string> posted;
  // Just its address matters, as the key under which the observer is added and removed.
  int observer = 0;
  center.addObserver(&observer, [&](const URLCommand& command) { posted.push_back(command.command); });

  const auto room = *URLCommand::commandWithURLString("kuvkuv://room?id=9");
  const auto other = *URLCommand::commandWithURLString("kuvkuv://shop?id=1");
  EXPECT_TRUE(center.canDelegateExecuteCommand(room));
  EXPECT_FALSE(center.canDelegateExecuteCommand(other));
  center.executeCommand(room);
  center.executeCommand(other);
  // Both commands are posted, but the delegate has no function for shop, so opened receives just
  // 9.
  EXPECT_EQ(delegate->opened, std::vector<std::string>{"9"});
  EXPECT_EQ(posted, (std::vector<std::string>{"room", "shop"}));

  delegate.reset();  // held weakly: gone now
  EXPECT_FALSE(center.canDelegateExecuteCommand(room));
  // Without a delegate the command still reaches the observer, which adds the third entry.
  center.executeCommand(room);
  // The observer's lambda refers to the local posted, so it must be removed before the test ends.
  // The call after it adds nothing: three entries, not four.
  center.removeObserver(&observer);
  center.executeCommand(room);
  EXPECT_EQ(posted, (std::vector<std::string>{"room", "shop", "room"}));
}

}  // namespace
