/*
 * Finds the current microphone's page by its tag, the page base plus the microphone's index, and
 * checks that the last subview, which is drawn on top, is the video view.
 */
#include "RoomVideo.h"

#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "platform/ui/View.h"

bool roomVideoShows(const QVLiveRoomViewController& room) {
  const auto area = room.mediaViewController();
  if (!area || !area->isViewLoaded()) return false;
  const auto slot = QVLiveManager::manager()->currentMicIndex();
  const auto page = area->view()->viewWithTag(QVMediaPlayerViewController::kPageTagBase + slot);
  return page && !page->subviews().empty() &&
         page->subviews().back()->tag() == QVMediaPlayerViewController::kVideoViewTag;
}
