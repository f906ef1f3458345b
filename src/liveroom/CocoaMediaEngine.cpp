#include "liveroom/CocoaMediaEngine.h"

std::shared_ptr<CocoaMediaEngine> CocoaMediaEngine::create(QVMobileRTP::LibraryFactory makeLibrary) {
  auto engine = std::make_shared<CocoaMediaEngine>();
  engine->facade_ = QVMobileRTP_Cocoa::create(std::move(makeLibrary));
  engine->facade_->setDelegate(engine);
  return engine;
}

void CocoaMediaEngine::qvMobileRTPCocoaEventChange(QVMobileRTP_Cocoa& /*facade*/, int previousEvent, int currentEvent,
                                                   int micIndex) {
  if (auto delegate = delegate_.lock()) delegate->mediaEngineEventChange(previousEvent, currentEvent, micIndex);
}
