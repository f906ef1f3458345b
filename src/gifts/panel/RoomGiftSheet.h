#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "gifts/panel/GiftPanelServices.h"
#include "platform/ObserverToken.h"
#include "roomkit/RoomContext.h"

// What the room's gift sheets share (the gift panel, the flower buttons, the song request): they
// are made with the room's context and the gift services (the default ones when none are given),
// start observing once made, keep the delegate the room sets through their roomkit interface,
// and hold their observers while they live. `Self` is the sheet, `Interface` the roomkit screen
// it implements (made with a layout name), `Delegate` that screen's delegate. Main thread only.
template <class Self, class Interface, class Delegate>
class RoomGiftSheet : public Interface {
 public:
  static std::shared_ptr<Self> make(RoomContextPtr context, std::shared_ptr<GiftPanelServices> services = nullptr) {
    if (!services) services = GiftPanelServices::makeDefault();
    auto sheet = std::make_shared<Self>(std::move(context), std::move(services));
    static_cast<RoomGiftSheet&>(*sheet).observe();
    return sheet;
  }

  void setDelegate(std::weak_ptr<Delegate> delegate) override { delegate_ = std::move(delegate); }

 protected:
  RoomGiftSheet(const char* layoutName, RoomContextPtr context, std::shared_ptr<GiftPanelServices> services)
      : Interface(layoutName), context_(std::move(context)), services_(std::move(services)) {}

  // Once, as make() hands the sheet out (observers need the sheet's shared pointer).
  virtual void observe() = 0;
  std::shared_ptr<Self> self() { return std::static_pointer_cast<Self>(this->shared_from_this()); }

  RoomContextPtr context_;
  std::shared_ptr<GiftPanelServices> services_;
  std::weak_ptr<Delegate> delegate_;
  std::vector<platform::ObserverToken> observers_;
};
