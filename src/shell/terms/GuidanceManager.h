#pragma once

#include <string>

// Which application version the welcome guide was last shown for ("GuidingPlayedState").
// A plain object made where it is needed; main thread only.
class GuidanceManager {
 public:
  static constexpr char kPlayedKey[] = "GuidingPlayedState";

  // Reads the application's version once.
  GuidanceManager();
  [[nodiscard]] const std::string& versionString() const { return versionString_; }

  // The guide was never shown, or last shown for another version.
  [[nodiscard]] bool needShowGuidancePage() const;
  // Records that the guide was shown for this version.
  void storageGuidancePlayedState() const;
  // The stored version ("" when none).
  [[nodiscard]] std::string guidancePlayedStateString() const;

 private:
  std::string versionString_;
};
