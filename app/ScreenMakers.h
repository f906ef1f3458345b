#pragma once

// One maker line per class: the concrete screens, panels and stores of the subsystems installed
// in the room kit where other screens open or read them (the room screen's recharge page, the gift
// catalogue, ...). Main thread, once at start.
void installScreenMakers();
