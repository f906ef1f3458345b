#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Named places in code where a crash must leave stores consistent (a payment recorded, a row
// written, a transaction finished). Production runs nothing there; a crash test installs a
// handler that ends the process with SIGKILL at the point it names, then starts a new process
// on the same files.
void faultPoint(std::string_view name);

// Installs the handler (empty: none). Set once before the code under test runs.
void setFaultPointHandler(std::function<void(std::string_view name)> handler);

}  // namespace platform
