#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The speech-recognition kit of another firm as the chat input uses it: a recogniser made from
// a configuration text, parameters by key, start / stop / cancel listening, and its reports.
//
// Threads: the recogniser's operations are called on the main thread; its reports may arrive
// on a thread of the kit (never inside a call to an operation), so whoever hears them hands
// them to the main thread itself.

// One batch of results: the first element holds the recognised pieces in order, each with its
// score.
using SpeechResultPiece = std::pair<std::string, int>;
using SpeechResultBatch = std::vector<std::vector<SpeechResultPiece>>;

// The end of a recognition: code 0 is success.
struct SpeechError {
  // The kit has no recogniser for this language on this machine.
  static constexpr int kUnavailable = 20001;
  int code = 0;
  std::string description;
};

class SpeechRecognizerDelegate {
 public:
  virtual ~SpeechRecognizerDelegate() = default;
  virtual void onVolumeChanged(int /*volume*/) {}
  virtual void onBeginOfSpeech() {}
  virtual void onEndOfSpeech() {}
  virtual void onResults(const SpeechResultBatch& /*batch*/) {}
  virtual void onCompleted(const SpeechError& error) = 0;
};

class SpeechRecognizer {
 public:
  virtual ~SpeechRecognizer() = default;
  virtual void setParameter(const std::string& key, const std::string& value) = 0;
  // True when listening started; the reports follow.
  virtual bool startListening() = 0;
  virtual void stopListening() = 0;
  virtual void cancel() = 0;
};

class SpeechKit {
 public:
  virtual ~SpeechKit() = default;
  // The kit in use: UnavailableSpeechKit unless another is set (tests set a scripted one).
  static std::shared_ptr<SpeechKit> shared();
  static void setShared(std::shared_ptr<SpeechKit> kit);

  // "appid=…,timeout=…"; the delegate is held weakly.
  virtual std::unique_ptr<SpeechRecognizer> createRecognizer(const std::string& configuration,
                                                             std::weak_ptr<SpeechRecognizerDelegate> delegate) = 0;
};

// The kit on a machine without an offline Mandarin recogniser (Debian ships none): listening
// never starts, which the chat input reports as a failed recognition.
class UnavailableSpeechKit : public SpeechKit {
 public:
  std::unique_ptr<SpeechRecognizer> createRecognizer(const std::string& configuration,
                                                     std::weak_ptr<SpeechRecognizerDelegate> delegate) override;
};

}  // namespace platform
