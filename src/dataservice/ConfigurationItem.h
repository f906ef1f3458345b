#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// The configuration the server chooses for the client (the data object of the init
// answer). Text fields start absent, booleans false, the integer 0.
struct ConfigurationItem {
  std::optional<std::string> base_url;
  std::optional<std::string> room_message_url;
  std::optional<std::string> ios_pay_url;
  std::optional<std::string> grayscale;
  std::optional<std::string> about_website;
  std::optional<std::string> about_email;
  std::optional<std::string> about_tel;
  std::optional<std::string> about_business;
  std::optional<std::string> about_qq;
  std::optional<std::string> about_weibo;
  std::optional<std::string> platform_pre_url;
  std::optional<std::string> platform_success_url;
  std::optional<std::string> platform_fail_url;
  std::optional<std::string> platform_name_qq;
  std::optional<std::string> platform_tid_qq;
  bool platform_qq_login_app = false;
  std::optional<std::string> platform_name_sina;
  std::optional<std::string> platform_tid_sina;
  bool platform_sina_login_app = false;
  std::optional<std::string> platform_name_ren;
  std::optional<std::string> platform_tid_ren;
  bool platform_ren_login_app = false;
  bool showMobleReg = false;
  std::optional<std::string> reg_code;
  std::optional<std::string> web_ver;
  std::optional<std::string> web_down_url;
  std::optional<std::string> web_params;
  bool lottery_me_open = false;
  bool lottery_room_open = false;
  std::optional<std::string> requestSongGiftId;
  int32_t defaultEnterRechargeViewType = 0;
  bool rec_app = false;

  // Builds a configuration from the init answer's data object (every field read afresh;
  // nothing is carried over from an earlier configuration).
  static ConfigurationItem itemWithInitData(const nlohmann::ordered_json& data);

  // Trace text: base_url, ios_pay_url, about_weibo and platform_tid_ren joined by ",".
  std::string description() const;
};
