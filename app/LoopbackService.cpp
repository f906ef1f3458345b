#include "LoopbackService.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeOrderSign.h"
#include "peers/world/RechargeArea.h"
#include "platform/AppFolders.h"
#include "platform/Uuid.h"

namespace {

// The loopback world's token key of this sandbox (a private file of its library, made at the first
// start): a login made against one start's loopback service is known to the next one's, as a
// real service knows it. Empty when the file cannot be read or made: logins last one run.
std::string sandboxTokenKey() {
  const auto path = platform::AppFolders::library() / "loopback-login-key";
  {
    std::ifstream in(path);
    std::string key;
    if (in && std::getline(in, key) && key.size() >= 32) return key;
  }
  std::string key;
  for (const char c : platform::Uuid::generate() + platform::Uuid::generate()) {
    if (c != '-') key += c;
  }
  std::error_code ec;
  platform::AppFolders::createPrivateDirectories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::trunc);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  out << key << "\n";
  return out.flush() ? key : std::string();
}

}  // namespace

LoopbackService::LoopbackService(const std::filesystem::path& mediaClips, const std::string& videoClip,
                                 const std::string& newestVersion)
    : community_({mediaClips, std::chrono::minutes(10), videoClip, newestVersion, sandboxTokenKey()}) {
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
