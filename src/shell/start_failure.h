#pragma once

#include <string>

namespace quenlow::shell {

// Tells the user why the program could not start, in a native message box,
// and returns once it is closed. Without a display it does nothing: the
// reason is already on standard error.
void show_start_failure(const std::string& reason);

}  // namespace quenlow::shell
