/*
 * Loads the room header from its layout and passes its two button presses to the delegate. The
 * loader is given a header that make has already created, and the members are tied to the layout
 * through the names in layoutBindings.
 */
#include "roomchat/roominfo/QVRoomLiteHeaderView.h"

#include "platform/Log.h"
#include "platform/ui/LayoutLoader.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

std::shared_ptr<QVRoomLiteHeaderView> QVRoomLiteHeaderView::make() {
  auto header = std::make_shared<QVRoomLiteHeaderView>();
  auto result = ui::LayoutLoader::load(kLayoutName, header);
  if (!result.ok()) {
    platform::Log::error("%s", result.error.c_str());
    return nullptr;
  }
  return header;
}

const ui::LayoutBindings& QVRoomLiteHeaderView::layoutBindings() {
  using C = QVRoomLiteHeaderView;
  // Built on the first call and shared by all headers. The compiler checks the member pointers but
  // not the quoted names, so renaming a member must leave its string alone.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("asyncImageView", &C::asyncImageView_)
                                              .outlet("roomNameLabel", &C::roomNameLabel_)
                                              .outlet("roomIdLabel", &C::roomIdLabel_)
                                              .outlet("btnClickToCollection", &C::btnClickToCollection_)
                                              .outlet("collectoinActivity", &C::collectoinActivity_)
                                              .outlet("btnClickToReport", &C::btnClickToReport_)
                                              .action("onClickToCollection:", &C::onClickToCollection)
                                              .action("onClickToReport:", &C::onClickToReport);
  return table;
}

void QVRoomLiteHeaderView::onClickToCollection() {
  // The lock keeps the delegate alive during the call; once it is gone, a press does nothing.
  if (auto d = delegate_.lock()) d->saveRoomName();
}

void QVRoomLiteHeaderView::onClickToReport() {
  if (auto d = delegate_.lock()) d->reportRoomName();
}
