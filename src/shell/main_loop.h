#pragma once

#include <functional>

namespace quenlow::shell {

// Runs `task` on the main loop: at once when called on the main thread's
// context owner, otherwise from the loop's next iteration.
void invoke_on_main(std::function<void()> task);

}  // namespace quenlow::shell
