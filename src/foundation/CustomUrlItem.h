#pragma once

#include <map>
#include <optional>
#include <string>

// An in-app link taken apart by CustomUrlManager: the scheme and application
// words (set only when they are "kuvkuv"), the action code as written, and the
// parameters (raw key to percent-decoded value; never absent, maybe empty).
struct CustomUrlItem {
  std::optional<std::string> protocalName;
  std::optional<std::string> appName;
  std::optional<std::string> action;
  std::map<std::string, std::string> customUrlDict;
  std::optional<std::string> url;  // spare; the parser leaves it unset
};

// Action codes.
inline constexpr char CustomUrlActionEnterRoom[] = "1";
inline constexpr char CustomUrlActionOpenWebPage[] = "2";
inline constexpr char CustomUrlActionChatUserTap[] = "3";
inline constexpr char CustomUrlActionPagePurchase[] = "4";
inline constexpr char CustomUrlActionRecharge[] = "5";
inline constexpr char CustomUrlActionRechargeState[] = "6";
inline constexpr char CustomUrlActionAccountPage[] = "8";
inline constexpr char CustomUrlActionDailyTip[] = "9";
inline constexpr char CustomUrlActionSwitchIndexTab[] = "10";

// Parameter keys.
inline constexpr char CustomUrlKeyRoomId[] = "1";
inline constexpr char CustomUrlKeyUrl[] = "3";
inline constexpr char CustomUrlKeyUserId[] = "4";
inline constexpr char CustomUrlKeyPointX[] = "5";
inline constexpr char CustomUrlKeyPointY[] = "6";
inline constexpr char CustomUrlKeyProductId[] = "7";
inline constexpr char CustomUrlKeyOrderNo[] = "8";
inline constexpr char CustomUrlKeyUserName[] = "9";
inline constexpr char CustomUrlKeyOpenOutside[] = "10";
inline constexpr char CustomUrlKeyRechargeKind[] = "13";
inline constexpr char CustomUrlKeyOrderHmac[] = "14";
inline constexpr char CustomUrlKeyPayResult[] = "15";
inline constexpr char CustomUrlKeyPageState[] = "16";
inline constexpr char CustomUrlKeyActivityId[] = "18";
inline constexpr char CustomUrlKeyRechargeStyle[] = "20";
inline constexpr char CustomUrlKeyTarget[] = "21";
inline constexpr char CustomUrlKeyTabId[] = "22";
inline constexpr char CustomUrlKeyScript[] = "23";
