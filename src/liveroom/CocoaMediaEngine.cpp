#include "liveroom/CocoaMediaEngine.h"

std::shared_ptr<CocoaMediaEngine> CocoaMediaEngine::create(QVMobileRTP::LibraryFactory makeLibrary) {
  auto engine = std::make_shared<CocoaMediaEngine>();
  engine->facade_ = QVMobileRTP_Cocoa::create(std::move(makeLibrary));
  engine->facade_->setDelegate(engine);
  std::weak_ptr<QVMobileRTP_Cocoa> facade = engine->facade_;
  engine->views_ = PerformerVideoViews::create([facade](platform::TimePoint now) {
    auto f = facade.lock();
    return f ? f->handDueVideoFrames(now) : std::nullopt;
  });
  engine->facade_->setVideoFrameSink(engine->views_);
  return engine;
}

void CocoaMediaEngine::playWithMicIndex(int micIndex) {
  if (facade_->playWithMicIndex(micIndex)) views_->prepare(micIndex);
}

void CocoaMediaEngine::closeWithMicIndex(int micIndex) {
  // The view goes before the close is reported, so a delegate asking for the slot's view then
  // gets a fresh one; a slot the facade will not close (never played) keeps its view.
  const int event = facade_->getRTPCocoaEventWithMicIndex(micIndex);
  if (event != kQVMobileRTPEventNotReady && event != kQVMobileRTPEventReady) views_->drop(micIndex);
  facade_->closeWithMicIndex(micIndex);
}

void CocoaMediaEngine::qvMobileRTPCocoaEventChange(QVMobileRTP_Cocoa& /*facade*/, int previousEvent, int currentEvent,
                                                   int micIndex) {
  if (auto delegate = delegate_.lock()) delegate->mediaEngineEventChange(previousEvent, currentEvent, micIndex);
}
