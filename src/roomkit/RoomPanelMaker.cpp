/*
 * Keeps one RoomPanelMaker for the run, made on first call.
 */
#include "roomkit/RoomPanelMaker.h"

RoomPanelMaker& RoomPanelMaker::shared() {
  static RoomPanelMaker maker;
  return maker;
}
