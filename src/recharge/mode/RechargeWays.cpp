#include "recharge/mode/RechargeWays.h"

#include "screens/ComingSoonScreen.h"

std::shared_ptr<platform::ui::ViewController> makeAmountSelection(const std::string& roomId,
                                                                  const std::string& anchorId,
                                                                  const std::optional<std::string>& coins,
                                                                  int32_t way) {
  return std::make_shared<ComingSoonScreen>(
      "RechargeAmountSelectViewController",
      std::vector<std::string>{roomId, anchorId, coins.value_or(""), std::to_string(way)});
}

std::shared_ptr<platform::ui::ViewController> makeWebRecharge(const std::string& url, const std::string& roomId,
                                                              bool immutable, const std::string& amount) {
  return std::make_shared<ComingSoonScreen>("RechargeViewController",
                                            std::vector<std::string>{url, roomId, immutable ? "1" : "0", amount});
}
