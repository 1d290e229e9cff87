#pragma once

namespace quenlow::app {

// Builds the host application and runs its event loop on the calling (main)
// thread. On success it does not return: the process ends from inside the
// loop. It returns only when building or running the application failed,
// after one "[lib] " line on standard error.
void run_app();

}  // namespace quenlow::app
