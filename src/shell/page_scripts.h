#pragma once

namespace quenlow::shell {

// The script world in which the window commands' message handler lives. Page
// scripts run in the main world and cannot reach it; only the relay below,
// injected into the application's own top-level document, can.
inline constexpr const char* k_bridge_world = "quenlow-bridge";
inline constexpr const char* k_bridge_handler = "bridge";

// Main world, top frame: gives the page
// window.webkit.messageHandlers.bridge.postMessage(request) -> Promise, and
// hands each request to the page process's entry to the host.
extern const char* const k_page_bridge_script;

// Bridge world, top frame: runs the drag region: a primary press on an element
// that itself carries `data-drag-region` (any value but "false") moves the
// window once the held button moves, a double press toggles maximise.
extern const char* const k_relay_script;

}  // namespace quenlow::shell
