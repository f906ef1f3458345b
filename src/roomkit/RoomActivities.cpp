/*
 * Keeps one RoomActivities for the run, made on first call.
 */
#include "roomkit/RoomActivities.h"

RoomActivities& RoomActivities::shared() {
  static RoomActivities activities;
  return activities;
}
