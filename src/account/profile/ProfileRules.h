#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The arithmetic of the personal information page: the nickname's length, counter and checks,
// the bean-exchange field's filter, and the balances after an exchange.
namespace profilerules {

// A nickname is 4 to 20 long, each ideograph (U+4E00 … U+9FA5) counting 2 and every other
// character (UTF-16 unit) 1; the save button wants at least 2.
inline constexpr int kNicknameMax = 20;
inline constexpr int kNicknameMin = 4;
inline constexpr int kNicknameSavable = 2;

int nicknameLength(std::string_view text);
// "<20 - length, never below 0>/20".
std::string nicknameCounter(std::string_view text);

enum class NicknameCheck { kEmpty, kUnchanged, kBadLength, kSend };
NicknameCheck checkNickname(const std::string& typed, const std::string& current);

// The bean amount field: a line break passes (it closes the keyboard), a deletion only of one
// character, nothing once the text is over 20 characters, then one point at most and two digits
// after it; anything else is refused. `location` and `length` are the replaced range (UTF-16
// units, here the ASCII text's bytes).
bool acceptsAmountChange(std::string_view text, size_t location, size_t length, std::string_view replacement);
// The typed amount as a whole number (decimals cut; 0 for empty or non-numeric text).
int32_t wholeAmount(std::string_view text);

enum class ExchangeRefusal { kNone, kZero, kNotEnoughBeans };
// Zero is refused; above the bean balance (when one is known) too.
ExchangeRefusal exchangeRefusal(int32_t amount, const std::optional<std::string>& beans);

// The balances after `gained` coins for `spent` beans, one decimal from then on.
struct Balances {
  std::string coins;
  std::string beans;
};
Balances afterExchange(const std::string& coins, const std::string& beans, const std::string& gained,
                       const std::string& spent);
// "成功兑换<gained, one decimal>Kuv币!".
std::string exchangedText(const std::string& gained);

}  // namespace profilerules
