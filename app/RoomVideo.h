#pragma once

class QVLiveRoomViewController;

// The room's video area shows the current microphone's picture (its video view is on top of the
// page), not the waiting ring that stands in while the stream starts. Main thread only.
bool roomVideoShows(const QVLiveRoomViewController& room);
