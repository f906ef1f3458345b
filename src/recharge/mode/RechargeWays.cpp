/*
 * Creates the screens that follow the mode chooser and returns them as plain view controllers, so
 * that callers depend on neither concrete class.
 */
#include "recharge/mode/RechargeWays.h"

#include "recharge/amount/RechargeAmountSelectViewController.h"
#include "recharge/web/RechargeViewController.h"

std::shared_ptr<platform::ui::ViewController> makeAmountSelection(const std::string& roomId,
                                                                  const std::string& anchorId,
                                                                  const std::optional<std::string>& coins,
                                                                  int32_t way) {
  // The way becomes the screen's payType unchanged, so the kWay constants and that screen's
  // numbering must stay equal.
  return RechargeAmountSelectViewController::make(roomId, anchorId, coins, way);
}

// The immutable flag is used twice: it selects the recharge type and is also passed on itself.
std::shared_ptr<platform::ui::ViewController> makeWebRecharge(const std::string& url, const std::string& roomId,
                                                              bool immutable, const std::string& amount) {
  // A fixed amount is recharge type 1, a typed one type 0.
  return RechargeViewController::make(immutable ? 1 : 0, url, roomId, immutable, amount);
}
