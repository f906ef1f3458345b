#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Keeps a text that is being typed inside a regular-expression pattern: format() answers the
// text fitted to the pattern, or none when the text cannot be the beginning of a text that
// the pattern matches. Fitting puts in the pattern's fixed characters where the pattern
// requires them and the typed character cannot stand ("(\d{4} ){5}\d{4}": "12345" becomes
// "1234 5"). Anything else that does not fit refuses the text ("123 4", "1234a").
//
// Patterns: literals, ".", escapes (\d \D \w \W \s \S and escaped punctuation), classes
// ("[0-9a-f]", "[^ ]"), groups ("(…)", "(?:…)"), "|", the quantifiers * + ? {n} {n,} {n,m},
// and "^" / "$" (the whole text is always matched). Anything else (back references, look
// arounds) is not read: make() answers null. Characters are Unicode code points of UTF-8 text.
//
// Immutable once made; any thread.
class PatternTextFormatter {
 public:
  // Null (and the reason logged) for a pattern this formatter does not read.
  static std::shared_ptr<const PatternTextFormatter> make(const std::string& pattern);

  [[nodiscard]] const std::string& pattern() const { return pattern_; }
  [[nodiscard]] std::optional<std::string> format(const std::string& text) const;

  // Made by make() only.
  struct CharSet {
    std::vector<std::pair<char32_t, char32_t>> ranges;
    bool negated = false;
    [[nodiscard]] bool contains(char32_t c) const;
    // The one character of a literal, none for a class.
    [[nodiscard]] std::optional<char32_t> literal() const;
  };
  struct State {
    int set = -1;  // the character set consumed to reach `next`; -1 for a state without one
    int next = -1;
    std::vector<int> epsilon;
    bool accepts = false;
  };
  struct Machine {
    std::vector<CharSet> sets;
    std::vector<State> states;
    int start = -1;
  };
  PatternTextFormatter(std::string pattern, Machine machine);

 private:
  [[nodiscard]] std::vector<int> closure(std::vector<int> states) const;
  [[nodiscard]] std::vector<int> step(const std::vector<int>& states, char32_t c) const;
  // The one fixed character every way on from `states` begins with, if there is one.
  [[nodiscard]] std::optional<char32_t> forcedLiteral(const std::vector<int>& states) const;

  std::string pattern_;
  Machine machine_;
};
