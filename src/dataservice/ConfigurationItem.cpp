/*
 * Turns the data object of the init answer into a configuration, first the top-level fields, then
 * the contact and open-platform objects nested in it. It starts from a default item, so a nested
 * object that is missing leaves its fields at their defaults. The platforms arrive as a list and
 * are distributed by name into fixed groups of fields.
 */
#include "dataservice/ConfigurationItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

ConfigurationItem ConfigurationItem::itemWithInitData(const nlohmann::ordered_json& data) {
  using R = JsonReading;
  ConfigurationItem item;
  item.base_url = R::whole(data, "base_url");
  item.room_message_url = R::whole(data, "room_message_url");
  item.ios_pay_url = R::whole(data, "ios_pay_url");
  // Read with text() and not whole(), so the field is present even when "gs" is missing.
  item.grayscale = R::text(data, "gs");
  item.showMobleReg = R::boolean(data, "reg_mobile");
  item.reg_code = R::whole(data, "reg_code");
  item.web_ver = R::whole(data, "web_ver");
  item.web_down_url = R::whole(data, "web_down_url");
  item.web_params = R::whole(data, "web_params");
  item.lottery_me_open = R::boolean(data, "lottery_me_open");
  item.lottery_room_open = R::boolean(data, "lottery_room_open");

  // A JSON null counts as a missing object.
  if (const auto* about = R::member(&data, "about"); about && !about->is_null()) {
    item.about_website = R::whole(R::member(about, "website"));
    item.about_email = R::whole(R::member(about, "email"));
    item.about_tel = R::whole(R::member(about, "tel"));
    item.about_business = R::whole(R::member(about, "business"));
    item.about_qq = R::whole(R::member(about, "qq"));
    item.about_weibo = R::whole(R::member(about, "weibo"));
  }

  if (const auto* open = R::member(&data, "open_platform"); open && !open->is_null()) {
    item.platform_pre_url = R::whole(R::member(open, "pre_url"));
    item.platform_success_url = R::whole(R::member(open, "success_url"));
    item.platform_fail_url = R::whole(R::member(open, "fail_url"));
    if (const auto* list = R::member(open, "list"); list && list->is_array()) {
      for (const auto& entry : *list) {
        const std::string name = R::text(R::member(&entry, "name"));
        const auto tid = R::whole(R::member(&entry, "tid"));
        const bool loginApp = R::boolean(R::member(&entry, "login_app"));
        // The name picks the group: an entry named "weibo" fills the three sina fields and keeps
        // "weibo" as its name. An entry with another name is skipped, and when a name comes twice
        // the later entry wins.
        if (name == "qq") {
          item.platform_name_qq = name;
          item.platform_tid_qq = tid;
          item.platform_qq_login_app = loginApp;
        } else if (name == "weibo") {
          item.platform_name_sina = name;
          item.platform_tid_sina = tid;
          item.platform_sina_login_app = loginApp;
        } else if (name == "renren") {
          item.platform_name_ren = name;
          item.platform_tid_ren = tid;
          item.platform_ren_login_app = loginApp;
        }
      }
    }
  }

  item.requestSongGiftId = R::whole(data, "songgift");
  item.defaultEnterRechargeViewType = static_cast<int32_t>(R::integer(data, "pc_switch"));
  item.rec_app = R::boolean(data, "recommend_app");
  return item;
}

std::string ConfigurationItem::description() const {
  // Absent fields show as "(null)", so they can be told from empty ones, which leave nothing
  // between the commas.
  auto show = [](const std::optional<std::string>& v) { return v ? *v : std::string("(null)"); };
  return show(base_url) + "," + show(ios_pay_url) + "," + show(about_weibo) + "," + show(platform_tid_ren);
}
