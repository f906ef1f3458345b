#pragma once

// One maker line per screen: the concrete screens of the subsystems installed where other
// screens open them (the room screen's recharge page, ...). Main thread, once at start.
void installScreenMakers();
