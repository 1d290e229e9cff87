#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "config/app_context.h"

namespace quenlow::app {

inline constexpr std::size_t k_context_stack_bytes = std::size_t{8} * 1024 * 1024;

using ContextBody = std::function<std::shared_ptr<const config::AppContext>()>;

// The body of the context thread: the context exactly as build_app_context
// made it.
std::shared_ptr<const config::AppContext> build_context();

// Runs `body` on a thread of its own with `stack_bytes` of stack and waits
// for it. Ends the process with exit code 101 when the thread cannot be
// created or the body throws, after one line on standard error.
std::shared_ptr<const config::AppContext> build_on_context_thread(ContextBody body = build_context,
                                                                  std::size_t stack_bytes = k_context_stack_bytes);

}  // namespace quenlow::app
