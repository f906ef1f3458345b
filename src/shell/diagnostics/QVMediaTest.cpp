/*
 * Collects playback measurements per play id and turns them into a text report for a mail. The
 * setters all end in setCustomObject, which writes a number or a text into the record under the
 * mutex. The report is built on demand: onClickedButton asks mailtoUrl for the address, which
 * encodes what report() returns. Time differences are worked out there, so recorders store plain
 * times in seconds and may do so in any order.
 */
#include "shell/diagnostics/QVMediaTest.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>

#include "dataservice/NetConfiguration.h"
#include "foundation/CLocaleNumbers.h"
#include "foundation/DateAdditions.h"
#include "foundation/PercentEncoding.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"

namespace ui = platform::ui;

namespace {

// The URL's host and port: after the scheme's 7 characters, up to the first "/", split at ":".
struct HostPort {
  std::string host;
  std::optional<std::string> port;
};
HostPort hostPortOf(const std::string& url) {
  constexpr size_t kSchemeLength = 7;  // "rtmp://"
  const std::string rest = url.size() > kSchemeLength ? url.substr(kSchemeLength) : "";
  const std::string authority = rest.substr(0, rest.find('/'));
  const auto colon = authority.find(':');
  if (colon == std::string::npos) return {authority, std::nullopt};
  return {authority.substr(0, colon), authority.substr(colon + 1)};
}

// Gives nothing for a missing key and also for a key that holds text, so callers need no type
// check.
std::optional<double> numberOf(const QVMediaTest::Record& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end()) return std::nullopt;
  if (const auto* number = std::get_if<double>(&it->second)) return *number;
  return std::nullopt;
}

std::string textOf(const QVMediaTest::Record& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end()) return "";
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  // The variant has two alternatives, so what is not text is a number. It is printed without
  // decimals: a retry count of 2.0 becomes "2".
  return clocale::fixed(std::get<double>(it->second), 0);
}

// Milliseconds between two stored times, "%f"; empty when either is missing.
std::string millisecondsBetween(const QVMediaTest::Record& record, const char* from, const char* to) {
  // With 10.0 and 10.25 seconds stored, the result is 250 milliseconds, written with six decimals.
  // It is negative when the second time is the earlier one.
  const auto start = numberOf(record, from);
  const auto end = numberOf(record, to);
  if (!start || !end) return "";
  return clocale::fixed((*end - *start) * 1000, 6);
}

}  // namespace

QVMediaTest& QVMediaTest::defaultCenter() {
  static QVMediaTest center;
  return center;
}

// The address is read once, here; ip() does not follow a later change of network.
QVMediaTest::QVMediaTest(std::string recipient) : recipient_(std::move(recipient)), ip_(getIPAddress()) {}

std::string QVMediaTest::getIPAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "error";
  std::string address = "error";
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // getifaddrs may list an interface without an address, so the pointer is tested before the
    // family is read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) {
      address = text;
      break;
    }
  }
  // The entries belong to the list, so it is freed after the loop, once the address has been
  // copied into the string.
  freeifaddrs(list);
  return address;
}

QVMediaTest::Record QVMediaTest::getDictForPlayID(int64_t playId) {
  platform::MutexLock lock(mutex_);
  // Returns a copy, so the caller can read it without the lock. Asking for an unknown id creates
  // an empty record, which then has its own line in the report.
  return logDict_[playId];
}

void QVMediaTest::setCustomObject(const std::optional<Value>& value, const std::string& key, int64_t playId) {
  platform::MutexLock lock(mutex_);
  auto& record = logDict_[playId];
  if (value) {
    record[key] = *value;
    return;
  }
  // A missing key, or one that holds text, counts as 0: the first call stores 1, the next 2.
  const auto it = record.find(key);
  const double* present = it == record.end() ? nullptr : std::get_if<double>(&it->second);
  record[key] = (present ? *present : 0) + 1;
}

// Each setCustomObject call takes the lock by itself, so a report made in between can show the URL
// before its host.
void QVMediaTest::setPlayURL(const std::string& url, int64_t playId) {
  setCustomObject(url, kPlayUrlKey, playId);
  const auto parts = hostPortOf(url);
  setCustomObject(parts.host, kPlayIpKey, playId);
  if (parts.port) setCustomObject(*parts.port, kPlayPortKey, playId);
}

std::string QVMediaTest::report() {
  std::string out = "1）\t2）\t3）\t5）\t7）\t8）\t9）\t10）\t12)\n";
  std::map<int64_t, Record> records;
  {
    platform::MutexLock lock(mutex_);
    // Copied under the lock and formatted after it, so recorders on other threads don't wait for
    // the report. The map's order sorts the lines by play id.
    records = logDict_;
  }
  const std::string network = NetConfiguration::sharedNetConfig().currentNetworkType();
  for (const auto& [playId, record] : records) {
    const auto started = numberOf(record, kTimestampKey);
    const std::string startText =
        started ? stringFromDate("yyyy-MM-dd HH:mm:ss", std::chrono::system_clock::time_point(std::chrono::microseconds(
                                                            static_cast<int64_t>(*started * 1e6))))
                : "";
    // The order has to match the nine labels of the header line. The network type is the one at
    // the time of the report, the same in each line, and the stored ping has no column.
    const std::string columns[] = {startText,
                                   millisecondsBetween(record, kTimestampKey, kOpenEndKey),
                                   millisecondsBetween(record, kOpenEndKey, kRenderBeginKey),
                                   network,
                                   textOf(record, kPlayUrlKey),
                                   textOf(record, kPlayIpKey),
                                   textOf(record, kPlayPortKey),
                                   textOf(record, kRoomIdKey),
                                   textOf(record, kRetryTimesKey)};
    for (size_t i = 0; i < std::size(columns); ++i) out += (i ? "\t" : "") + columns[i];
    out += "\n";
  }
  return out;
}

std::string QVMediaTest::mailtoUrl() {
  // Subject and body must be encoded: the report holds tabs and line breaks, and an "&" in a play
  // URL would otherwise end the body early.
  return "mailto:" + recipient_ + "?subject=" + percentEncodeComponent(kSubject) +
         "&body=" + percentEncodeComponent(report());
}

std::shared_ptr<ui::Button> QVMediaTest::getTestButton() {
  auto button = ui::Button::withType(ui::ButtonType::Custom);
  button->setFrame(ui::Rect{0, 0, 100, 100});
  button->setTitle("发送测试结果", ui::ControlStateNormal);
  button->setTitleColor(ui::Color::red(), ui::ControlStateNormal);
  button->setTitleColor(ui::Color::blue(), ui::ControlStateHighlighted);
  // The action captures a plain this, so the collector must outlive the button. defaultCenter()
  // does, as a static object; a collector made separately has to be kept by its owner.
  button->addAction(
      "onClickedButton:", [this](ui::Control&) { onClickedButton(); }, ui::ControlEventTouchUpInside);
  return button;
}

void QVMediaTest::onClickedButton() { ui::Application::shared().openURL(mailtoUrl()); }
