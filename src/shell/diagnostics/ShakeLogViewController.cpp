/*
 * Reads the whole stored log into one string when the view loads and shows it in a read-only text
 * view. Each row goes through getItemStringWithItem, and logs_ keeps the joined text even when the
 * layout supplies no text view. Rows stored later are not picked up by a page already loaded.
 */
#ifndef NDEBUG

#include "shell/diagnostics/ShakeLogViewController.h"

#include "dataservice/LogDataBase.h"
#include "dataservice/UserActionLogItem.h"

namespace ui = platform::ui;

const ui::LayoutBindings& ShakeLogViewController::layoutBindings() const {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<ShakeLogViewController>()
                                              .outlet("showLogInfo", &ShakeLogViewController::showLogInfo_)
                                              .action("clickToQuit:", &ShakeLogViewController::clickToQuit);
  return table;
}

void ShakeLogViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const auto store = LogDataBase::sharedLogDataBase();
  // A missing store counts as zero rows, which also keeps the loop below from using the null
  // pointer.
  const int32_t count = store ? store->selectLogDBTableCount() : 0;
  if (count > 0) {
    // The count is passed as the limit, so it covers all the rows counted. Each item's text
    // already ends in one blank line, and the extra newline makes it two between rows.
    for (const auto& row : store->selectLogDBWithLimit(count)) logs_ += getItemStringWithItem(row) + "\n";
  }
  if (showLogInfo_) {
    showLogInfo_->setEditable(false);
    showLogInfo_->setText(logs_);
  }
}

std::string ShakeLogViewController::getItemStringWithItem(const UserActionLogItem& item) {
  // Holds pointers into the item to avoid copying its strings; they are used only within this
  // call.
  const std::pair<const char*, const std::string*> lines[] = {
      {"设备id:", &item.did},
      {"网络类型:", &item.netType},
      {"手机型号:", &item.mobile},
      {"系统版本", &item.systemVersion},
      {"APP版本:", &item.appVersion},
      {"时间戳", &item.timestamp},
      {"userID:", &item.userID},
      {"渠道ID:", &item.channelid},
      {"语言:", &item.language},
      {"OEMID移动端iOS的标示:", &item.oemid},
      {"灰度用户标示:", &item.grayscale},
      {"统计项目code:", &item.actionCode},
      {"统计项目value1:", &item.actionValue1},
      {"统计项目value2:", &item.actionValue2},
      {"统计项目value3:", &item.actionValue3},
  };
  std::string text;
  for (const auto& [label, value] : lines) text += std::string(label) + *value + "\n";
  return text + "\n";
}

void ShakeLogViewController::clickToQuit(ui::Control& /*sender*/) {
  view()->removeFromSuperview();
  removeFromParentViewController();
}

#endif  // NDEBUG
