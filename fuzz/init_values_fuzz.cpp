// What an init reply may leave behind for later runs, stored and replayed: the configuration
// saved into db_initconf and read back at the next start (its base URL held to the trusted
// hosts again), and the guest identity kept in the user defaults and sent as a header. A
// hostile reply may be refused, but nothing it holds may crash the client, come back other than
// it was stored, or come back as a guest identity that would make a later request invalid.
//
// Input: a reply body (the envelope's "content" is taken when there is one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "dataservice/ConfigurationDataBase.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/DataParser.h"
#include "dataservice/GuestIdentity.h"
#include "dataservice/JsonReading.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/TokenManager.h"
#include "platform/AppFolders.h"
#include "platform/TestMainLoop.h"

namespace {

// A sandbox of the process, made once: the stores keep their files there.
void useSandbox() {
  static const bool ready = [] {
    char pattern[] = "/tmp/kuv-init-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    platform::AppFolders::setSandboxRoot(pattern);
    return true;
  }();
  (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::TestMainLoop loop{platform::ClockMode::Real};  // the store's completions
  useSandbox();
  const auto reply = DataParser::parseOpenAPIResult(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply || !reply->is_object()) return 0;
  const auto* content = JsonReading::member(&*reply, "content");
  const nlohmann::ordered_json& values = content && content->is_object() ? *content : *reply;

  // The guest identity: kept only when valid, and never read back invalid.
  auto& tokens = TokenManager::shareTokenManager();
  tokens.savingGuestId(JsonReading::text(values, "guest_id"), JsonReading::text(values, "guest_name"));
  const std::string id = tokens.getGuestId();
  const std::string name = tokens.getGuestName();
  if (!id.empty() && !guestidentity::isValidId(id)) std::abort();
  if (!name.empty() && !guestidentity::isValidName(name)) std::abort();

  // The configuration: stored, then replayed as the next start does.
  static const auto store = ConfigurationDataBase::make();
  const ConfigurationItem item = ConfigurationItem::itemWithInitData(values);
  if (!item.base_url) return 0;
  std::optional<bool> saved;
  store->updateConfigurationDBWithItem(item, [&](bool ok) { saved = ok; });
  loop.runUntil([&] { return saved.has_value(); }, std::chrono::seconds(30));
  if (!saved.value_or(false)) return 0;
  const auto back = store->selectConfigurationDBItem();
  if (!back || back->base_url != item.base_url) std::abort();
  (void)NetConfiguration::isTrustedBaseUrl(*back->base_url);
  return 0;
}
