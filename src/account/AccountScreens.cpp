/*
 * Holds one shared set of screen makers, filled with coming-soon screens on first use. A reset
 * assigns into the same object, so references from shared() stay valid and see the placeholders.
 */
#include "account/AccountScreens.h"

#include "screens/ComingSoonScreen.h"

namespace {

AccountScreens placeholders() {
  AccountScreens s;
  s.personalInfo = [] { return std::make_shared<ComingSoonScreen>("个人信息"); };
  s.attention = [] { return std::make_shared<ComingSoonScreen>("我关注的"); };
  s.systemSettings = [] { return std::make_shared<ComingSoonScreen>("系统设置"); };
  s.drawForPrize = [] { return std::make_shared<ComingSoonScreen>("疯狂抽奖"); };
  return s;
}

}  // namespace

AccountScreens& AccountScreens::shared() {
  static AccountScreens makers = placeholders();
  return makers;
}

void AccountScreens::resetToPlaceholders() { shared() = placeholders(); }
