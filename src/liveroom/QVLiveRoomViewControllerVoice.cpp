// What the room screen does when the chat panel reports on voice input: while the user speaks
// every player is muted, the chat panel takes no touches and the voice indicator shows the stage.
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/VoiceInputIndicator.h"

void QVLiveRoomViewController::setVoiceInputDisplayWithType(int32_t type, std::optional<int32_t> secondsLeft) {
  voiceIndicator_->show(type, secondsLeft, viewChatBackground_);
}

std::shared_ptr<platform::ui::View> QVLiveRoomViewController::voiceInputHUDHolderView() const {
  return voiceIndicator_->holderView();
}

bool QVLiveRoomViewController::isVoiceWaitIconRotating() const { return voiceIndicator_->isWaitIconTurning(); }

void QVLiveRoomViewController::voiceCollectWillPrepareWithController() {
  if (chatViewController_ && chatViewController_->isViewLoaded()) {
    chatViewController_->view()->setUserInteractionEnabled(false);
  }
  setVoiceInputDisplayWithType(kVoicePreparing, std::nullopt);
  liveManager_->setAllPlayerAudioEnable(false);
}

void QVLiveRoomViewController::voiceCollectWillCollectWithController(int32_t secondsLeft) {
  setVoiceInputDisplayWithType(kVoiceCollecting, secondsLeft);
}

void QVLiveRoomViewController::voiceCollectWillAnalyzeWithController() {
  setVoiceInputDisplayWithType(kVoiceAnalyzing, std::nullopt);
}

void QVLiveRoomViewController::voiceCollectEndWithController() {
  if (chatViewController_ && chatViewController_->isViewLoaded()) {
    chatViewController_->view()->setUserInteractionEnabled(true);
  }
  setVoiceInputDisplayWithType(kVoiceEnded, std::nullopt);
  liveManager_->setAllPlayerAudioEnable(true);
}

// Only the end of the voice input gives the players their sound and the panel its touches back.
void QVLiveRoomViewController::voiceAnalyzeErrorWithController() {
  setVoiceInputDisplayWithType(kVoiceEnded, std::nullopt);
  showAutoDismissTextAlert("语音识别失败，请重试");
}
