/*
 * Fits typed text to a regular-expression pattern and puts in fixed characters the typist left
 * out. make decodes the pattern, Parser turns it into a tree of Node while storing character sets
 * in the Machine, and Builder turns the tree into states that refer to each other by index. format
 * then walks the text through the machine, carrying every state reachable so far, so it needs no
 * backtracking. A pattern that cannot be read gives a log warning and null.
 */
#include "screens/PatternTextFormatter.h"

#include <algorithm>
#include <string_view>

#include "platform/Log.h"

namespace {

using CharSet = PatternTextFormatter::CharSet;
using Machine = PatternTextFormatter::Machine;

constexpr char32_t kReplacement = 0xFFFD;
// Counted repetitions are copied out; a pattern whose machine would grow past this is refused.
constexpr std::size_t kMaxStates = 20000;
// Fixed characters put in before one typed character at most (a run of separators).
constexpr int kMaxInsertedInARow = 16;
// Quantifier counts above this are refused.
constexpr int kMaxCount = 1000;

// ---- UTF-8 -------------------------------------------------------------------------------------

std::u32string decode(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a character.
    const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // A stray byte, or a sequence cut off by the end of the text, becomes one replacement
    // character and reading goes on at the next byte.
    if (extra < 0 || i + extra >= text.size()) {
      out.push_back(extra == 0 ? b : kReplacement);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes. E4
    // B8 8A gives 4, then 0x138, then 0x4E0A.
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cont & 0x3F);
    }
    out.push_back(ok ? c : kReplacement);
    // After a bad continuation byte only the lead is skipped, so a valid character right behind it
    // is still read.
    i += ok ? extra + 1 : 1;
  }
  return out;
}

// The reverse of decode for one character; the replacement character itself comes out as EF BF BD.
void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// ---- The pattern as a tree ---------------------------------------------------------------------

struct Node {
  enum class Kind { Empty, Set, Concat, Alt, Repeat };
  Kind kind = Kind::Empty;
  // Index into the machine's sets, used by Set nodes only.
  int set = -1;
  // The parts in order for Concat, the branches for Alt, and exactly one body for Repeat.
  std::vector<std::unique_ptr<Node>> kids;
  int min = 0;
  int max = -1;  // -1: no limit
};

CharSet rangesOf(std::initializer_list<std::pair<char32_t, char32_t>> ranges, bool negated = false) {
  CharSet set;
  set.ranges = ranges;
  set.negated = negated;
  return set;
}

// The class escapes (\d, \w, \s and their complements); none for another letter.
std::optional<CharSet> classEscape(char32_t letter) {
  switch (letter) {
    case 'd':
    case 'D':
      return rangesOf({{'0', '9'}}, letter == 'D');
    case 'w':
    case 'W':
      return rangesOf({{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}, letter == 'W');
    case 's':
    case 'S':
      // The first range runs from tab to carriage return, codes 9 to 13, and so includes the line
      // feed.
      return rangesOf({{'\t', '\r'}, {' ', ' '}}, letter == 'S');
    default:
      return std::nullopt;
  }
}

// A recursive descent parser with one method per level of binding: alternation, concatenation,
// repeated, atom. Errors travel as text in error_, which stops the loops, and not as exceptions.
class Parser {
 public:
  Parser(std::u32string text, Machine& machine) : text_(std::move(text)), machine_(machine) {}

  std::unique_ptr<Node> parse() {
    auto root = alternation();
    // The top level stops early only at a ')' that no group has opened.
    if (error_.empty() && pos_ < text_.size()) error_ = "an unmatched ')'";
    return error_.empty() ? std::move(root) : nullptr;
  }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  [[nodiscard]] bool atEnd() const { return pos_ >= text_.size(); }
  [[nodiscard]] char32_t peek() const { return text_[pos_]; }

  int addSet(CharSet set) {
    machine_.sets.push_back(std::move(set));
    return static_cast<int>(machine_.sets.size() - 1);
  }
  std::unique_ptr<Node> setNode(CharSet set) {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Set;
    node->set = addSet(std::move(set));
    return node;
  }

  std::unique_ptr<Node> alternation() {
    auto first = concatenation();
    // A single branch is returned as it is, without an Alt node around it.
    if (atEnd() || peek() != '|') return first;
    auto alt = std::make_unique<Node>();
    alt->kind = Node::Kind::Alt;
    alt->kids.push_back(std::move(first));
    while (error_.empty() && !atEnd() && peek() == '|') {
      ++pos_;
      alt->kids.push_back(concatenation());
    }
    return alt;
  }

  std::unique_ptr<Node> concatenation() {
    auto concat = std::make_unique<Node>();
    concat->kind = Node::Kind::Concat;
    // Leaves '|' and ')' for the callers. An empty branch, as in "a|", gives a Concat without
    // kids, which matches the empty text.
    while (error_.empty() && !atEnd() && peek() != '|' && peek() != ')') {
      auto atom = repeated();
      if (atom) concat->kids.push_back(std::move(atom));
    }
    return concat;
  }

  std::unique_ptr<Node> repeated() {
    auto atom = this->atom();
    // Loops because quantifiers may be stacked: in "a{2}*" the star wraps the counted Repeat.
    while (error_.empty() && atom && !atEnd()) {
      int min = 0;
      int max = -1;
      const char32_t q = peek();
      if (q == '*') {
        ++pos_;
      } else if (q == '+') {
        min = 1;
        ++pos_;
      } else if (q == '?') {
        max = 1;
        ++pos_;
      } else if (q == '{') {
        if (!counts(min, max)) return nullptr;
      } else {
        break;
      }
      if (!atEnd() && peek() == '?') ++pos_;  // a lazy quantifier matches the same texts
      auto repeat = std::make_unique<Node>();
      repeat->kind = Node::Kind::Repeat;
      repeat->min = min;
      repeat->max = max;
      repeat->kids.push_back(std::move(atom));
      atom = std::move(repeat);
    }
    return atom;
  }

  // "{n}", "{n,}" or "{n,m}" at the current position.
  bool counts(int& min, int& max) {
    ++pos_;
    // Stops as soon as the value passes kMaxCount, so it reaches 10009 at most and cannot
    // overflow. No digits at all is a failure, so "{,3}" is refused.
    auto number = [&](int& out) {
      const std::size_t begin = pos_;
      out = 0;
      while (!atEnd() && peek() >= '0' && peek() <= '9' && out <= kMaxCount) out = out * 10 + int(text_[pos_++] - '0');
      return pos_ > begin && out <= kMaxCount;
    };
    if (!number(min)) return fail("a count in {} is expected");
    // "{3}" means exactly three; a comma lifts the limit, and a second number sets it again.
    max = min;
    if (!atEnd() && peek() == ',') {
      ++pos_;
      max = -1;
      if (!atEnd() && peek() != '}' && !number(max)) return fail("a count in {} is expected");
    }
    if (atEnd() || peek() != '}') return fail("a '}' is expected");
    ++pos_;
    if (max != -1 && max < min) return fail("a count range runs backwards");
    return true;
  }

  // Needs at least one character left, which concatenation has checked. It never sees '|' or ')',
  // because the loop there stops at them.
  std::unique_ptr<Node> atom() {
    const char32_t c = text_[pos_++];
    switch (c) {
      case '(': {
        if (pos_ < text_.size() && peek() == '?') {
          // Of the forms that begin with "(?" only the plain group "(?:" is read.
          if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != ':') return failNode("look-arounds are not read");
          pos_ += 2;
        }
        auto inner = alternation();
        // Also reached when the inside of the group failed; fail then keeps the earlier message.
        if (atEnd() || peek() != ')') return failNode("a ')' is expected");
        ++pos_;
        return inner;
      }
      case '[':
        return bracket();
      case '.':
        // Every character except the line feed.
        return setNode(rangesOf({{'\n', '\n'}}, true));
      case '^':
      case '$':
        return std::make_unique<Node>();  // the whole text is matched anyway
      case '\\':
        return escape();
      case '*':
      case '+':
      case '?':
      case '{':
        return failNode("a quantifier follows nothing");
      default:
        return setNode(rangesOf({{c, c}}));
    }
  }

  std::unique_ptr<Node> escape() {
    if (atEnd()) return failNode("the pattern ends in '\\'");
    const char32_t c = text_[pos_++];
    if (auto set = classEscape(c)) return setNode(std::move(*set));
    if (c >= '0' && c <= '9') return failNode("back references are not read");
    // Unknown letters are refused rather than taken literally; punctuation such as "\." or "\-"
    // stands for itself.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      switch (c) {
        case 'n':
          return setNode(rangesOf({{'\n', '\n'}}));
        case 't':
          return setNode(rangesOf({{'\t', '\t'}}));
        default:
          return failNode("an escape this formatter does not read");
      }
    }
    return setNode(rangesOf({{c, c}}));
  }

  std::unique_ptr<Node> bracket() {
    CharSet set;
    if (!atEnd() && peek() == '^') {
      set.negated = true;
      ++pos_;
    }
    bool first = true;
    // A ']' in first place is a member, not the end: "[]a]" holds ']' and 'a'.
    while (!atEnd() && (peek() != ']' || first)) {
      first = false;
      char32_t low = text_[pos_++];
      if (low == '\\') {
        if (atEnd()) break;
        const char32_t e = text_[pos_++];
        if (auto inner = classEscape(e)) {
          // The set has one negated flag for all its ranges, so a complement cannot be merged into
          // it.
          if (inner->negated) return failNode("a negated class escape inside [] is not read");
          set.ranges.insert(set.ranges.end(), inner->ranges.begin(), inner->ranges.end());
          continue;
        }
        low = e == 'n' ? U'\n' : e == 't' ? U'\t' : e;
      }
      char32_t high = low;
      // A '-' right before the closing ']' is an ordinary member, as in "[a-]". Otherwise it forms
      // a range with the character after it.
      if (pos_ + 1 < text_.size() && peek() == '-' && text_[pos_ + 1] != ']') {
        ++pos_;
        high = text_[pos_++];
        if (high == '\\') {
          if (atEnd()) break;
          high = text_[pos_++];
        }
        if (high < low) return failNode("a class range runs backwards");
      }
      set.ranges.emplace_back(low, high);
    }
    if (atEnd()) return failNode("a ']' is expected");
    ++pos_;
    return setNode(std::move(set));
  }

  bool fail(std::string why) {
    // The first error wins, since outer levels may fail again as a result of it.
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  std::unique_ptr<Node> failNode(std::string why) {
    fail(std::move(why));
    return nullptr;
  }

  std::u32string text_;
  std::size_t pos_ = 0;
  Machine& machine_;
  std::string error_;
};

// ---- The tree as a machine (built from the end backwards) ---------------------------------------

class Builder {
 public:
  explicit Builder(Machine& machine) : machine_(machine) {}
  [[nodiscard]] bool tooLarge() const { return tooLarge_; }

  int add(PatternTextFormatter::State state) {
    if (machine_.states.size() >= kMaxStates) {
      // Returning 0 keeps the index valid, as state 0 is the accepting state made first. The flag
      // stays set, and make throws the whole machine away.
      tooLarge_ = true;
      return 0;
    }
    machine_.states.push_back(std::move(state));
    return static_cast<int>(machine_.states.size() - 1);
  }

  // A state from which `node` leads on to `next`.
  int build(const Node& node, int next) {
    if (tooLarge_) return next;
    switch (node.kind) {
      case Node::Kind::Empty:
        return next;
      case Node::Kind::Set:
        return add({node.set, next, {}, false});
      case Node::Kind::Concat:
        // Backwards, because each part needs the start of the part behind it as its way out.
        for (auto it = node.kids.rbegin(); it != node.kids.rend(); ++it) next = build(**it, next);
        return next;
      case Node::Kind::Alt: {
        std::vector<int> starts;
        // All branches lead to the same next state; the extra state consumes nothing and fans out
        // to their starts.
        for (const auto& kid : node.kids) starts.push_back(build(*kid, next));
        return add({-1, -1, starts, false});
      }
      case Node::Kind::Repeat:
        return repeat(*node.kids.front(), node.min, node.max, next);
    }
    return next;
  }

 private:
  // Writes the body out once per copy. For "\d{2,4}" two optional copies are built first and two
  // required ones are put in front of them: 4 set states and 2 branching ones.
  int repeat(const Node& body, int min, int max, int next) {
    int start = next;
    if (max == -1) {
      // The loop state must exist before the body, which leads back to it; its own exits are
      // filled in afterwards. It is addressed by index because adding states may move the vector's
      // storage.
      const int loop = add({-1, -1, {}, false});
      if (tooLarge_) return next;
      const int inner = build(body, loop);
      machine_.states[loop].epsilon = {inner, next};
      start = loop;
    } else {
      // Each optional copy can be entered or skipped straight to next.
      for (int i = min; i < max && !tooLarge_; ++i) start = add({-1, -1, {build(body, start), next}, false});
    }
    // Required copies go in front, so "+" becomes one copy followed by the loop.
    for (int i = 0; i < min && !tooLarge_; ++i) start = build(body, start);
    return start;
  }

  Machine& machine_;
  bool tooLarge_ = false;
};

}  // namespace

bool CharSet::contains(char32_t c) const {
  const bool in =
      std::any_of(ranges.begin(), ranges.end(), [c](const auto& r) { return c >= r.first && c <= r.second; });
  return in != negated;
}

std::optional<char32_t> CharSet::literal() const {
  // Only a set of exactly one character counts as fixed; "[a-b]" and negated sets do not.
  if (negated || ranges.size() != 1 || ranges.front().first != ranges.front().second) return std::nullopt;
  return ranges.front().first;
}

std::shared_ptr<const PatternTextFormatter> PatternTextFormatter::make(const std::string& pattern) {
  Machine machine;
  Parser parser(decode(pattern), machine);
  const auto root = parser.parse();
  if (!root) {
    platform::Log::warn("text pattern not read: %s", parser.error().c_str());
    return nullptr;
  }
  Builder builder(machine);
  // Made first, as building runs from the end of the pattern to its start.
  const int accept = builder.add({-1, -1, {}, true});
  machine.start = builder.build(*root, accept);
  if (builder.tooLarge()) {
    platform::Log::warn("text pattern not read: it repeats too much");
    return nullptr;
  }
  return std::make_shared<const PatternTextFormatter>(pattern, std::move(machine));
}

PatternTextFormatter::PatternTextFormatter(std::string pattern, Machine machine)
    : pattern_(std::move(pattern)), machine_(std::move(machine)) {}

std::vector<int> PatternTextFormatter::closure(std::vector<int> states) const {
  // Marks visited states, so duplicates are dropped and a loop whose body can be empty does not
  // run forever.
  std::vector<bool> seen(machine_.states.size(), false);
  std::vector<int> out;
  while (!states.empty()) {
    const int s = states.back();
    states.pop_back();
    if (s < 0 || seen[s]) continue;
    seen[s] = true;
    out.push_back(s);
    for (const int e : machine_.states[s].epsilon) states.push_back(e);
  }
  return out;
}

std::vector<int> PatternTextFormatter::step(const std::vector<int>& states, char32_t c) const {
  std::vector<int> next;
  // An empty result means that c fits nowhere; format relies on that.
  for (const int s : states) {
    const State& state = machine_.states[s];
    if (state.set >= 0 && machine_.sets[state.set].contains(c)) next.push_back(state.next);
  }
  return closure(std::move(next));
}

// The one character that every consuming state asks for, or none when they differ or allow a
// choice. For "-?\d" the result is none, since a digit could come instead of '-'.
std::optional<char32_t> PatternTextFormatter::forcedLiteral(const std::vector<int>& states) const {
  std::optional<char32_t> forced;
  for (const int s : states) {
    const State& state = machine_.states[s];
    if (state.set < 0) continue;
    const auto literal = machine_.sets[state.set].literal();
    if (!literal || (forced && *forced != *literal)) return std::nullopt;
    forced = literal;
  }
  return forced;
}

// Accepts unfinished text, as it does not ask whether the end of the pattern was reached. With
// "\d{3}-\d{4}", "1234" becomes "123-4", while "123" stays "123": a separator goes in only when a
// later character needs it, so deleting it at the end is not undone.
std::optional<std::string> PatternTextFormatter::format(const std::string& text) const {
  std::vector<int> states = closure({machine_.start});
  std::string out;
  for (const char32_t c : decode(text)) {
    std::vector<int> after = step(states, c);
    std::string inserted;
    std::vector<int> tried = states;
    // The limit is needed for patterns like "-*", where the same fixed character is forced again
    // and again without ever admitting c.
    for (int n = 0; after.empty() && n < kMaxInsertedInARow; ++n) {
      const auto literal = forcedLiteral(tried);
      if (!literal) break;
      encode(*literal, inserted);
      tried = step(tried, *literal);
      after = step(tried, c);
    }
    // One character that cannot be placed refuses the whole text, such as a fifth digit after the
    // '-' in the pattern above.
    if (after.empty()) return std::nullopt;
    // Added only now that c is known to fit, so failed attempts leave nothing in the output.
    out += inserted;
    encode(c, out);
    states = std::move(after);
  }
  return out;
}
