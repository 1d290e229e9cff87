#pragma once

namespace quenlow::app {

// Builds the host application and runs its event loop on the calling (main)
// thread. It does not return: the process ends with the code the application
// asked for, or, when building or running the application failed, with one
// "[lib] " line on standard error, the reason in a message box when a display
// is there, and exit status 1.
[[noreturn]] void run_app();

}  // namespace quenlow::app
