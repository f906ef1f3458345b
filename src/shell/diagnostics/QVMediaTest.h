#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/Mutex.h"

namespace platform::ui {
class Button;
}

// A collector of video playback timings for testers: one record per play id (start, end of
// opening, first frame drawn, ping, play URL with host and port, room id, retries), sent as a
// tab-separated report through the mail composer ("mailto:" opened by the application). Only the
// developer page shows its button. Recorders may be called from any thread.
class QVMediaTest {
 public:
  using Value = std::variant<double, std::string>;
  using Record = std::map<std::string, Value>;

  static constexpr char kTimestampKey[] = "TIMESTAMP_KEY";
  static constexpr char kOpenEndKey[] = "OPEN_END_TIME_KEY";
  static constexpr char kRenderBeginKey[] = "VIDEO_RENDER_BEGIN_KEY";
  static constexpr char kPingKey[] = "PING_KEY";
  static constexpr char kPlayUrlKey[] = "PLAY_URL_KEY";
  static constexpr char kPlayIpKey[] = "PLAY_URL_IP_KEY";
  static constexpr char kPlayPortKey[] = "PLAY_URL_PORT_KEY";
  static constexpr char kRoomIdKey[] = "PLAY_ROOM_ID_KEY";
  static constexpr char kRetryTimesKey[] = "PLAY_RETRY_TIMES_KEY";
  static constexpr char kSubject[] = "[KUVKUV][视频性能测试]";

  static QVMediaTest& defaultCenter();
  // A collector of its own (tests) sending to `recipient`.
  explicit QVMediaTest(std::string recipient = "video-test@kuvkuv.com");

  // The address of the device's first IPv4 interface other than loopback; "error" when none.
  static std::string getIPAddress();
  [[nodiscard]] const std::string& ip() const { return ip_; }

  Record getDictForPlayID(int64_t playId);
  // Stores `value` under `key`; without a value, the key's number goes up by 1 (from 0).
  void setCustomObject(const std::optional<Value>& value, const std::string& key, int64_t playId);

  void setTimestamp(double seconds, int64_t playId) { setCustomObject(seconds, kTimestampKey, playId); }
  void setOpenEndTimeInterval(double seconds, int64_t playId) { setCustomObject(seconds, kOpenEndKey, playId); }
  void setFirstVideoRenderEndInterval(double seconds, int64_t playId) {
    setCustomObject(seconds, kRenderBeginKey, playId);
  }
  void setPingValue(double value, int64_t playId) { setCustomObject(value, kPingKey, playId); }
  // Stores the URL, and after its first 7 characters ("rtmp://") the host and, when given, the port.
  void setPlayURL(const std::string& url, int64_t playId);
  void setRoomID(const std::string& roomId, int64_t playId) { setCustomObject(roomId, kRoomIdKey, playId); }
  void addRetryTimeForPlayID(int64_t playId) { setCustomObject(std::nullopt, kRetryTimesKey, playId); }

  // The report: a header line, then one line of nine tab-separated columns per record.
  std::string report();
  // The "mailto:" address that carries the report.
  std::string mailtoUrl();
  // A 100 × 100 button "发送测试结果" that sends the report (main thread).
  std::shared_ptr<platform::ui::Button> getTestButton();
  void onClickedButton();

 private:
  std::string recipient_;
  std::string ip_;
  platform::Mutex mutex_;
  std::map<int64_t, Record> logDict_ GUARDED_BY(mutex_);
};
