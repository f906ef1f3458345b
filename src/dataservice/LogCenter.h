#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class DMLogManager;
class LogDataBase;

// The usage log's entry point: records what a user did and runs the upload, which pauses
// while the application is in the background.
class LogCenter {
 public:
  static LogCenter& sharedLogCenter();
  explicit LogCenter(std::shared_ptr<LogDataBase> logDB);
  ~LogCenter();
  LogCenter(const LogCenter&) = delete;
  LogCenter& operator=(const LogCenter&) = delete;

  using Value = std::optional<std::string>;
  // A home-index action: four values.
  void loggingIndexWithActionCode(int32_t code, const Value& v1, const Value& v2, const Value& v3, const Value& v4);
  // A live-room action: six values.
  void loggingRoomLiveWithActionCode(int32_t code, const Value& v1, const Value& v2, const Value& v3, const Value& v4,
                                     const Value& v5, const Value& v6);

  // Starts the upload 10 s later.
  void startTrackLog();
  void startTrack();
  // Stops the upload at once and cancels a start that is still waiting.
  void stopTrack();
  void appDidEnterBackground() { stopTrack(); }
  void appWillEnterForeGround() { startTrackLog(); }

  DMLogManager& dmManager() { return *dmManager_; }

 private:
  std::shared_ptr<LogDataBase> logDB_;
  std::unique_ptr<DMLogManager> dmManager_;
};
