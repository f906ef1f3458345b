/*
 * Holds the rules for paying with a phone card: which operator a style number means, what follows
 * from that operator, and how a refused submission is answered. Every operator-dependent function
 * goes through operatorOf, so a new operator starts there and then needs a case in each switch.
 * The functions keep no state and can be called in any order.
 */
#include "recharge/phonecard/PhoneCardRules.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace phonecard {

namespace {

// Characters of UTF-8 text (its lead bytes).
size_t characterCount(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx and are skipped, so the four bytes of "中1" count as
  // 2.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool oneOf(size_t length, std::initializer_list<size_t> accepted) {
  return std::find(accepted.begin(), accepted.end(), length) != accepted.end();
}

}  // namespace

CardOperator operatorOf(int32_t style) {
  switch (style) {
    case 1:
      return CardOperator::kChinaMobile;
    case 2:
      return CardOperator::kChinaUnicom;
    case 3:
      return CardOperator::kChinaTelecom;
    default:
      // Any number other than 1 to 3 becomes kNone, which the functions below answer with an empty
      // text or list, or with a wrong length.
      return CardOperator::kNone;
  }
}

std::string payTypeOf(int32_t style) {
  switch (operatorOf(style)) {
    case CardOperator::kChinaMobile:
      return "8";
    case CardOperator::kChinaUnicom:
      return "20";
    case CardOperator::kChinaTelecom:
      return "36";
    case CardOperator::kNone:
      break;
  }
  return "";
}

std::string operatorLabel(int32_t style) {
  switch (operatorOf(style)) {
    case CardOperator::kChinaMobile:
      return "中国移动充值卡";
    case CardOperator::kChinaUnicom:
      return "中国联通充值卡";
    case CardOperator::kChinaTelecom:
      return "中国电信充值卡";
    case CardOperator::kNone:
      break;
  }
  return "";
}

std::vector<std::string> cardValuesOf(int32_t style, const RechargeItem& prices) {
  const auto& phone = prices.rechargePhoneItem;
  const AmountList* list = nullptr;
  switch (operatorOf(style)) {
    case CardOperator::kChinaMobile:
      list = &phone.CMCCItems;
      break;
    case CardOperator::kChinaUnicom:
      list = &phone.CUCCItems;
      break;
    case CardOperator::kChinaTelecom:
      list = &phone.CTCCItems;
      break;
    case CardOperator::kNone:
      break;
  }
  // The price list may lack an operator's amounts, so both the pointer and the list behind it are
  // checked; either gap gives an empty result.
  return list && *list ? **list : std::vector<std::string>{};
}

std::string withoutSpaces(const std::string& text) {
  std::string out;
  // Working on bytes is fine here, as no byte of a multi-byte UTF-8 character equals a space. Tabs
  // and full-width spaces stay.
  std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != ' '; });
  return out;
}

bool isWrongLength(int32_t style, CardField field, const std::string& text) {
  const size_t length = characterCount(withoutSpaces(text));
  // An empty field is not reported as wrong, so a caller that requires input must test for it
  // separately.
  if (length == 0) return false;
  const bool serial = field == CardField::kSerial;
  switch (operatorOf(style)) {
    case CardOperator::kChinaMobile:
      // A China Mobile serial typed as "12345 67890" has 10 characters without the space and
      // passes; 11 digits would not.
      return serial ? !oneOf(length, {10, 16, 17}) : !oneOf(length, {8, 17, 18, 21});
    case CardOperator::kChinaUnicom:
      return serial ? length != 15 : length != 19;
    case CardOperator::kChinaTelecom:
      return serial ? length != 19 : length != 18;
    case CardOperator::kNone:
      break;
  }
  return true;
}

RefusalOutcome refusalOutcome(int64_t state) {
  if (state == 0) return RefusalOutcome::kUnknown;
  if ((state >= 200 && state <= 299) || (state >= 400 && state <= 500)) return RefusalOutcome::kBubble;
  // 305 must be tested before the 300 to 399 range, which would otherwise turn a submitted card
  // into the failure screen. The bubble range above includes 500 itself, while 501 falls through
  // to kNothing.
  if (state == 305) return RefusalOutcome::kSubmitted;
  if (state >= 300 && state <= 399) return RefusalOutcome::kFailureScreen;
  return RefusalOutcome::kNothing;
}

}  // namespace phonecard
