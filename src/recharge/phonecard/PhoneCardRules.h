#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataservice/RechargeItem.h"

// What a phone-card recharge knows of the three operators' cards: the card values sold, the pay
// type the order names, the label of the entry screen, the lengths of serial numbers and
// passwords, and what each state of a refused order leads to.
namespace phonecard {

// The phone-card style carried through the three screens.
enum class CardOperator : int32_t { kNone = 0, kChinaMobile = 1, kChinaUnicom = 2, kChinaTelecom = 3 };

CardOperator operatorOf(int32_t style);
// "8", "20", "36"; "" for any other style.
std::string payTypeOf(int32_t style);
// "中国移动充值卡", "中国联通充值卡", "中国电信充值卡"; "" for any other style.
std::string operatorLabel(int32_t style);
// The card values the price list sells for the operator (none for another style or no list).
std::vector<std::string> cardValuesOf(int32_t style, const RechargeItem& prices);

// `text` without its spaces.
std::string withoutSpaces(const std::string& text);

enum class CardField { kSerial, kPassword };
// True when `text`, counted in characters without its spaces, is neither empty nor one of the
// lengths the operator's cards have (any other style accepts no length).
bool isWrongLength(int32_t style, CardField field, const std::string& text);

// What a refused order leads to, by the reply's state.
enum class RefusalOutcome {
  kBubble,         // 200–299 and 400–500: the reply's text, then the finish notification
  kSubmitted,      // 305: the card was taken and is credited within 24 hours
  kFailureScreen,  // the rest of 300–399
  kUnknown,        // 0, no answer: whether the card was charged is not known
  kNothing,        // anything else
};
RefusalOutcome refusalOutcome(int64_t state);

// Shown when an order got no answer: the card may have been charged.
inline constexpr char kUnknownOutcomeText[] = "未收到充值结果，请先查看余额，确认未到账后再重新提交";

}  // namespace phonecard
