#pragma once

#include <memory>

#include "roomkit/RoomActions.h"
#include "roomkit/RoomMembers.h"
#include "roomkit/RoomViewModel.h"

struct RoomPanelMaker;
struct RoomRouter;

// What a room screen hands each panel it makes: the actions to call, the view model to watch,
// and the makers of further panels and screens (installed by app/ for the run). A panel keeps
// the context by shared_ptr; the context holds nothing of the panel. Main thread only.
struct RoomContext {
  std::shared_ptr<RoomActions> actions;
  std::shared_ptr<RoomViewModel> viewModel;
  // The run's makers (RoomPanelMaker::shared(), RoomRouter::shared() unless a test gives others).
  RoomPanelMaker* panels = nullptr;
  const RoomRouter* router = nullptr;
  // The room's people and the manager actions on them (null where no room is behind the panel).
  std::shared_ptr<RoomMembers> members;
};

using RoomContextPtr = std::shared_ptr<const RoomContext>;
