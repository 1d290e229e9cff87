#pragma once

namespace quenlow::app {

// Builds the host application and runs its event loop on the calling (main)
// thread. Returns only when building or running the application failed.
void run_app(int argc, char** argv);

}  // namespace quenlow::app
