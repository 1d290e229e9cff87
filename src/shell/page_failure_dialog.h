#pragma once

#include <functional>

namespace quenlow::shell {

// The native message box shown when the page's process ended twice within a
// minute: it says so, that nothing saved is lost, and offers to quit or to
// load the page again. Non-modal; it goes when answered.
void show_page_failure(std::function<void()> quit, std::function<void()> reload);

}  // namespace quenlow::shell
