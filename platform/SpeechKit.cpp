/*
 * Hands out one process-wide speech kit, falling back to one whose recognisers accept every call
 * but refuse to start listening.
 */
#include "platform/SpeechKit.h"

#include "platform/Log.h"
#include "platform/Mutex.h"

namespace platform {

namespace {

platform::Mutex g_kitMutex;
std::shared_ptr<SpeechKit> g_kit;

class UnavailableRecognizer : public SpeechRecognizer {
 public:
  void setParameter(const std::string& /*key*/, const std::string& /*value*/) override {}
  // The false result is the only sign of failure: no delegate is kept, so onCompleted never
  // follows.
  bool startListening() override {
    Log::warn("speech: no recogniser for Mandarin on this machine");
    return false;
  }
  void stopListening() override {}
  void cancel() override {}
};

}  // namespace

std::shared_ptr<SpeechKit> SpeechKit::shared() {
  platform::MutexLock lock(g_kitMutex);
  // Also runs after setShared(nullptr), which brings the fallback back.
  if (!g_kit) g_kit = std::make_shared<UnavailableSpeechKit>();
  return g_kit;
}

void SpeechKit::setShared(std::shared_ptr<SpeechKit> kit) {
  platform::MutexLock lock(g_kitMutex);
  g_kit = std::move(kit);
}

std::unique_ptr<SpeechRecognizer> UnavailableSpeechKit::createRecognizer(
    const std::string& /*configuration*/, std::weak_ptr<SpeechRecognizerDelegate> /*delegate*/) {
  // Never null, so callers learn of the missing recogniser from startListening().
  return std::make_unique<UnavailableRecognizer>();
}

}  // namespace platform
