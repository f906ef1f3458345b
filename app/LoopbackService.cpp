#include "LoopbackService.h"

#include <memory>
#include <string>

#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeOrderSign.h"
#include "peers/world/RechargeArea.h"
#include "platform/Uuid.h"

LoopbackService::LoopbackService(const std::filesystem::path& mediaClips, const std::string& videoClip,
                                 const std::string& newestVersion)
    : community_({mediaClips, std::chrono::minutes(10), videoClip, newestVersion}) {
  std::string signingText = RechargeOrderSign::signingConstant();
  if (signingText.empty()) {
    // 11 random hexadecimal digits, this run's only.
    for (const char c : platform::Uuid::generate()) {
      if (c != '-' && signingText.size() < 11) signingText += c;
    }
    RechargeOrderSign::setSigningConstant(signingText);
  }
  recharge_ = peers::addRechargeArea(community_, signingText, NetConfiguration::sharedNetConfig().getOemid());
}
