#pragma once

#include <memory>
#include <string>

#include "screens/BaseUIViewController.h"
#include "screens/KuvSegmentButton.h"

class AttentionAnchorViewController;
class CollectionRoomViewController;
class FollowedListViewController;

// The user's follows on two tabs, "关注的主播" and "关注的房间": each tab is a list screen made
// on first use, put into the content area and refreshed from the server once; coming back to a
// tab only brings its list to the front. The anchors' tab shows first.
// Layout "AttentionViewController". Main thread only.
class AttentionViewController : public BaseUIViewController, public KuvSegmentButtonDelegate {
 public:
  static constexpr char kLayoutName[] = "AttentionViewController";
  static constexpr int kAnchorsTab = 0;
  static constexpr int kRoomsTab = 1;

  static std::shared_ptr<AttentionViewController> make();
  AttentionViewController() : BaseUIViewController(kLayoutName) {}
  std::string className() const override { return "AttentionViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void buttonSelectedWithIndex(int index, KuvSegmentButton& segmentButton) override;
  void backButtonEvent(platform::ui::Control& sender);

  void addAttentionAnchorViewController();
  void addCollectionRoomViewController();

  const std::shared_ptr<AttentionAnchorViewController>& attentionAnchorVC() const { return attentionAnchorVC_; }
  const std::shared_ptr<CollectionRoomViewController>& collectionRoomVC() const { return collectionRoomVC_; }
  const std::shared_ptr<KuvSegmentButton>& segmentButtonNavigation() const { return segmentButtonNavigation_; }
  // The list in front.
  std::shared_ptr<FollowedListViewController> shownList() const;

 private:
  // Puts a list into the content area (the first time, sized to it and refreshed) and in front.
  void showList(const std::shared_ptr<FollowedListViewController>& list, bool firstUse);

  std::shared_ptr<platform::ui::View> topView_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<KuvSegmentButton> segmentButtonNavigation_;
  std::shared_ptr<AttentionAnchorViewController> attentionAnchorVC_;
  std::shared_ptr<CollectionRoomViewController> collectionRoomVC_;
  std::weak_ptr<FollowedListViewController> shown_;
};
