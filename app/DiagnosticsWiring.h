#pragma once

// The developer pages' view of the room and of the chat boards' address (debug builds only;
// release builds install nothing). Main thread, once at start.
void installDiagnosticsSources();
