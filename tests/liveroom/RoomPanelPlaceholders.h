#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "roomkit/LoginHub.h"
#include "roomkit/LotteryManager.h"
#include "roomkit/RoomPanelMaker.h"
#include "roomkit/RoomRouter.h"

// The room screen's tests' panels and the screens they open: each records the calls it receives
// ("name(args)") and draws a grey box labelled with its panel's name. Main thread only.

// Every panel maker and route maker to its recording double.
void resetRoomPanelsToPlaceholders();
class PanelPlaceholder {
 public:
  std::vector<std::string> calls;
  void record(std::string call) { calls.push_back(std::move(call)); }
  [[nodiscard]] size_t count(const std::string& call) const;
  // A box with the label over `view`'s bounds.
  static void drawLabelledBox(const std::shared_ptr<platform::ui::View>& view, const std::string& label);
};

class PlaceholderChatViewController : public QVChatViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
  void setDelegate(std::weak_ptr<QVChatViewControllerDelegate> delegate) override { delegate_ = std::move(delegate); }
  void setControllerType(ReceiverSource type) override {
    record("setControllerType(" + std::to_string(static_cast<int>(type)) + ")");
  }
  // Moves the box as the panel would: out of sight, docked under a board, or opened.
  void switchDisplayType(ChatPanelDisplay type) override;
  void cancelVoiceInput() override { record("cancelVoiceInput"); }
  bool isChatKeyBoardShow() const override { return keyboardShown; }
  void setShadowTextFieldHidden(bool hidden) override {
    record(std::string("shadowTextFieldHidden(") + (hidden ? "1" : "0") + ")");
  }
  void loadUserSelectInfoWithRefreshMode(ReceiverRefresh mode) override {
    record("loadUserSelectInfoWithRefreshMode(" + std::to_string(static_cast<int>(mode)) + ")");
  }
  void setUserListBackgroundViewShowInAlpha(float /*alpha*/) override {
    record("setUserListBackgroundViewShowInAlpha");
  }
  void clearInputText() override { record("clearInputText"); }
  // Voice input, song requests, user pop-up and the "more" tab.
  void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) override;
  void hidePopTargetTableView() override { record("hidePopTargetTableView"); }
  bool keyboardShown = false;

 private:
  std::weak_ptr<QVChatViewControllerDelegate> delegate_;
};

class PlaceholderChatBoard : public QVLiveChatWebViewController, public PanelPlaceholder {
 public:
  explicit PlaceholderChatBoard(bool isPublicBoard) : isPublicBoard(isPublicBoard) {}
  void viewDidLoad() override;
  void setDelegate(std::weak_ptr<QVLiveChatWebViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  // Records "loadJsData(<notice type>)" and keeps the data; takes every line at once.
  bool loadJsData(const ChatBoardLine& line) override;
  void clearChat() override { record("clearChat"); }
  const bool isPublicBoard;
  std::vector<ChatBoardLine> lines;

 private:
  std::weak_ptr<QVLiveChatWebViewControllerDelegate> delegate_;
};

class PlaceholderAnchorStrip : public QVAnchorInfoDispalyViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
  void updateFollowButtonTitleNeedRefreshUserInfo(bool refresh) override {
    record(std::string("updateFollowButtonTitle(") + (refresh ? "1" : "0") + ")");
  }
  void updateMicUserInfo() override { record("updateMicUserInfo"); }
  void updateInfoDictUserId() override { record("updateInfoDictUserId"); }
  void setMicIndexImageViewStatusIsShow(bool show) override {
    record(std::string("setMicIndexImageViewStatusIsShow(") + (show ? "1" : "0") + ")");
  }
  // Voice input, song requests, user pop-up and the "more" tab.
  void setDelegate(std::weak_ptr<QVAnchorInfoDispalyViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  [[nodiscard]] std::shared_ptr<QVAnchorInfoDispalyViewControllerDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::weak_ptr<QVAnchorInfoDispalyViewControllerDelegate> delegate_;
};

class PlaceholderRoomInfoTab : public QVRoomInfoLiteViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
  void loadCollectionBtnStateWithType(RoomFollowState type) override {
    record("loadCollectionBtnStateWithType(" + std::to_string(static_cast<int>(type)) + ")");
  }
  void loadRoomInfo() override { record("loadRoomInfo"); }
  void updateTableViewData() override { record("updateTableViewData"); }
  // Follow and audience count: the delegate is kept so a test can call it as the tab would.
  void setDelegate(std::weak_ptr<QVRoomInfoLiteViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  [[nodiscard]] std::shared_ptr<QVRoomInfoLiteViewControllerDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::weak_ptr<QVRoomInfoLiteViewControllerDelegate> delegate_;
};

class PlaceholderMoreTab : public QVRoomTabMoreInfoViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
  void loadLayoutWithEnableRqSongButton(bool enable) override {
    record(std::string("loadLayoutWithEnableRqSongButton(") + (enable ? "1" : "0") + ")");
  }
  // Voice input, song requests, user pop-up and the "more" tab.
  void setDelegate(std::weak_ptr<QVRoomTabMoreInfoViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  [[nodiscard]] std::shared_ptr<QVRoomTabMoreInfoViewControllerDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::weak_ptr<QVRoomTabMoreInfoViewControllerDelegate> delegate_;
};

class PlaceholderGiftPanel : public QVGiftViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
  void loadWealtyInfo() override { record("loadWealtyInfo"); }
  // Voice input, song requests, user pop-up and the "more" tab.
  void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) override;
  void loadUserSelectInfo() override { record("loadUserSelectInfo"); }

  // Gift panel delegate, quick gift, flowers and prompt bar.
  void setDelegate(std::weak_ptr<QVGiftViewControllerDelegate> delegate) override { delegate_ = std::move(delegate); }
  void setControllerType(ReceiverSource type) override {
    record("setControllerType(" + std::to_string(static_cast<int>(type)) + ")");
  }
  // Records "animationContentViewWithVisibility(<0|1>)"; the slide ends at once.
  void animationContentViewWithVisibility(bool visible) override;
  // Answers whether the number field was being edited (set by a test), and ends the editing.
  bool inputGiftNumberResignFirstResponder() override {
    record("inputGiftNumberResignFirstResponder");
    return std::exchange(editingGiftNumber, false);
  }
  bool editingGiftNumber = false;

 private:
  std::weak_ptr<QVGiftViewControllerDelegate> delegate_;
};

// A screen of another subsystem: a labelled box that keeps what it was opened with.
class PlaceholderScreen : public BaseUIViewController, public PanelPlaceholder {
 public:
  PlaceholderScreen(std::string label, std::vector<std::string> parameters)
      : label(std::move(label)), parameters(std::move(parameters)) {}
  void viewDidLoad() override;
  const std::string label;
  const std::vector<std::string> parameters;
};

// The login hub: a labelled box that records its push type.
class PlaceholderRemindLogin : public RemindLoginViewController, public PanelPlaceholder {
 public:
  explicit PlaceholderRemindLogin(PushType pushType) : pushType(pushType) {}
  void viewDidLoad() override;
  const PushType pushType;
  // Login success: the delegate is kept so a test can call it as the hub would.
  void setDelegate(std::weak_ptr<LoginSuccessDelegate> delegate) override { delegate_ = std::move(delegate); }
  [[nodiscard]] std::shared_ptr<LoginSuccessDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::weak_ptr<LoginSuccessDelegate> delegate_;
};

// The lottery screen: a labelled box.
class PlaceholderDrawForPrize : public DrawForPrizeViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
};

// Records the queued items; plays nothing.
class PlaceholderAnimationPlayManager : public AnimationPlayManager, public PanelPlaceholder {
 public:
  void setDelegate(std::weak_ptr<AnimationPlayManagerDelegate> delegate) override { delegate_ = std::move(delegate); }
  void addAnimationWithItem(const PlayItem& item) override;
  void cancelAllAnimation() override { record("cancelAllAnimation"); }
  std::vector<PlayItem> items;
  // Gift panel delegate, quick gift, flowers and prompt bar.
  [[nodiscard]] std::vector<PlayItem> puzzleItems() const override { return waitingPuzzles; }
  [[nodiscard]] bool isPuzzleFinish() const override { return puzzleFinish; }
  // Records "createRootContainerView(<x>,<y>-><x>,<y>)" and keeps the bar.
  void createRootContainerView(const std::shared_ptr<platform::ui::View>& container,
                               const std::shared_ptr<PromptBarView>& bar, platform::ui::Point begin,
                               platform::ui::Point end) override;
  // Set by tests: the puzzles still waiting and whether the puzzle player is idle.
  std::vector<PlayItem> waitingPuzzles;
  bool puzzleFinish = true;
  std::vector<std::shared_ptr<PromptBarView>> bars;
  std::weak_ptr<platform::ui::View> barContainer;

 private:
  std::weak_ptr<AnimationPlayManagerDelegate> delegate_;
};

// Records the flight and lands at once.
class PlaceholderUserGiftAnimationView : public QVLiveUserGiftAnimationView, public PanelPlaceholder {
 public:
  using QVLiveUserGiftAnimationView::QVLiveUserGiftAnimationView;
  void playAnimationWithGiftIconPath(const std::string& path, std::function<void()> completed) override;
};

// Voice input, song requests, user pop-up and the "more" tab.
// The song-request sheet: a labelled box laid over the holder it is attached to.
class PlaceholderRequestSongSheet : public QVRequestSongViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
  void setDelegate(std::weak_ptr<QVRequestSongViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  void attachWithAnimationToHolderView(const std::shared_ptr<platform::ui::View>& holder) override;
  [[nodiscard]] std::shared_ptr<QVRequestSongViewControllerDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::weak_ptr<QVRequestSongViewControllerDelegate> delegate_;
};

// ---- Gift panel delegate, quick gift, flowers and prompt bar ---------------------------------------

class PlaceholderNimbleGiftPanel : public QVNimbleGiftViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
  void setDelegate(std::weak_ptr<QVNimbleGiftViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  void setDelegate_QVGift(std::weak_ptr<QVGiftViewController> giftPanel) override;
  std::weak_ptr<QVGiftViewController> giftPanel;

 private:
  std::weak_ptr<QVNimbleGiftViewControllerDelegate> delegate_;
};

class PlaceholderFlowerSendPanel : public QVFlowerSendViewController, public PanelPlaceholder {
 public:
  void viewDidLoad() override;
  void setDelegate(std::weak_ptr<QVFlowerSendViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  // Record the call and hide or show the box.
  void hidenFlowerView() override;
  void showFlowerView() override;
  void loadFlowerNumberView() override { record("loadFlowerNumberView"); }
  void setIsFlowerAnimating(bool animating) override {
    record(std::string("setIsFlowerAnimating(") + (animating ? "1" : "0") + ")");
  }

 private:
  std::weak_ptr<QVFlowerSendViewControllerDelegate> delegate_;
};

// Records its start and lands at once: leaves its superview, then tells its delegate.
class PlaceholderFlowerImageView : public QVFlowerImageView, public PanelPlaceholder {
 public:
  using QVFlowerImageView::QVFlowerImageView;
  void setStartPoint(platform::ui::Point point) override { startPoint = point; }
  void setEndPoint(platform::ui::Point point) override { endPoint = point; }
  void setDelegate(std::weak_ptr<QVFlowerViewDelegate> delegate) override { delegate_ = std::move(delegate); }
  void startAnimating() override;
  platform::ui::Point startPoint;
  platform::ui::Point endPoint;
  // Where and how it stood when started.
  std::weak_ptr<platform::ui::View> startedIn;
  platform::ui::Rect startFrame;
  double startAlpha = 1;

 private:
  std::weak_ptr<QVFlowerViewDelegate> delegate_;
};

// Records "playPrompt(<name>,<count>,<icon>)" and is filled at once.
class PlaceholderPromptBar : public PromptBarView, public PanelPlaceholder {
 public:
  using PromptBarView::PromptBarView;
  void playPromptAnimationWithSrcUserName(const std::string& name, int32_t count, const std::string& giftIcon,
                                          std::function<void(bool)> completion) override;
};
