#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/RequestItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "roomkit/AnchorStrip.h"
#include "roomkit/RoomContext.h"
#include "screens/CommandAlertView.h"

class AsyncImageView;
class QVRoomItem;
class UserItem;

// The performer strip over the shown microphone's video (layout
// "QVAnchorInfoDispalyViewController"): portrait, name, id, the microphone's number badge and the
// follow button. It keeps the follow states of the three microphones' users, asks the server
// for those it lacks (all of them on a refresh), and follows or unfollows the shown performer:
// the button gives way to a spinner while the request runs, and a failure puts back the state
// the user had, found by the failed request's id. Main thread only.
class QVAnchorInfoStrip : public QVAnchorInfoDispalyViewController, public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "QVAnchorInfoDispalyViewController";
  static constexpr int kLoginAlertTag = 404;
  // The follow control's states.
  enum class FollowDisplay : int32_t { kNotFollowed = 0, kFollowed = 1, kBusy = 2 };
  // The badge sits this far right of the id text (measured within kIdTextBounds).
  static constexpr double kBadgeGap = 3;
  static constexpr platform::ui::Size kIdTextBounds{200, 16};

  // What the strip knows of a microphone user.
  struct Entry {
    std::shared_ptr<UserItem> user;
    bool isSubscripting = false;  // a follow or unfollow request runs
    int32_t requestID = 0;
  };

  static std::shared_ptr<QVAnchorInfoStrip> make(RoomContextPtr context, std::shared_ptr<QVRoomItem> roomItem);
  QVAnchorInfoStrip(RoomContextPtr context, std::shared_ptr<QVRoomItem> roomItem);

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  // ---- The room screen's calls -------------------------------------------------------------------
  void updateFollowButtonTitleNeedRefreshUserInfo(bool refresh) override;
  void updateMicUserInfo() override;
  void updateInfoDictUserId() override;
  void setMicIndexImageViewStatusIsShow(bool show) override;
  void setDelegate(std::weak_ptr<QVAnchorInfoDispalyViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }

  void updateInfoDictWithUserItem(const std::shared_ptr<UserItem>& user);
  // True for a logged-in user and another user than the own one; else the login alert or a bubble.
  bool canContinueForLoginStatus(const std::shared_ptr<const UserItem>& user);
  void setAlertViewPosition(int32_t position) { alertViewPosition_ = position; }
  void onClickedUserFollowButton();
  void loadUserFollowButtonDisplayWithStatus(int32_t status);

  // ---- Server answers -----------------------------------------------------------------------------
  void requestFollowStateSuccess(const ResponsePtr& response);
  void requestFollowStateFail(const ResponsePtr& response);
  void requestFollowSuccess(const ResponsePtr& response);
  void requestFollowFail(const ResponsePtr& response);
  void requestUnfollowSuccess(const ResponsePtr& response);
  void requestUnfollowFail(const ResponsePtr& response);
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  // ---- For the room screen's look and for tests ---------------------------------------------------
  const std::map<std::string, Entry>& infoDict() const { return infoDict_; }
  const std::shared_ptr<AsyncImageView>& imageViewHeader() const { return imageViewHeader_; }
  const std::shared_ptr<platform::ui::Label>& labelMicUserName() const { return labelMicUserName_; }
  const std::shared_ptr<platform::ui::Label>& userIDLabel() const { return userIDLabel_; }
  const std::shared_ptr<platform::ui::ImageView>& micIndexImageView() const { return micIndexImageView_; }
  const std::shared_ptr<platform::ui::Button>& buttonFollow() const { return buttonFollow_; }
  const std::shared_ptr<platform::ui::ActivityIndicatorView>& followUserIndicatorView() const {
    return followUserIndicatorView_;
  }
  const std::shared_ptr<platform::ui::View>& viewUserinfoOnMicBackground() const {
    return viewUserinfoOnMicBackground_;
  }
  // The microphone badge's picture name shown now.
  const std::string& micBadgeName() const { return micBadgeName_; }
  std::shared_ptr<CommandAlertView> loginAlert() const { return loginAlert_.lock(); }

 private:
  std::shared_ptr<QVAnchorInfoStrip> self() { return std::static_pointer_cast<QVAnchorInfoStrip>(shared_from_this()); }
  std::shared_ptr<QVAnchorInfoDispalyViewControllerDelegate> delegate() const { return delegate_.lock(); }
  [[nodiscard]] std::optional<std::string> currentMicUserID() const;
  Entry* entryFor(const std::string& userId);
  Entry* entryWithRequest(int32_t requestId);
  void tip(const std::string& text);
  // A follow (`followed` true) or unfollow request ended: `ok` when the server's record says so.
  void settleFollowAnswer(const ResponsePtr& response, bool followed, bool ok);
  [[nodiscard]] static int32_t requestIdOf(const ResponsePtr& response);

  RoomContextPtr context_;
  std::shared_ptr<QVRoomItem> roomItem_;
  std::weak_ptr<QVAnchorInfoDispalyViewControllerDelegate> delegate_;
  std::map<std::string, Entry> infoDict_;
  int32_t alertViewPosition_ = 0;
  std::string micBadgeName_;
  std::weak_ptr<CommandAlertView> loginAlert_;

  std::shared_ptr<AsyncImageView> imageViewHeader_;
  std::shared_ptr<platform::ui::Label> labelMicUserName_;
  std::shared_ptr<platform::ui::Label> userIDLabel_;
  std::shared_ptr<platform::ui::ImageView> micIndexImageView_;
  std::shared_ptr<platform::ui::Button> buttonFollow_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> followUserIndicatorView_;
  std::shared_ptr<platform::ui::View> viewUserinfoOnMicBackground_;
};
