#pragma once

#include "bridge/router.h"
#include "config/folders.h"

namespace quenlow::config {

// The gate every bridge request passes before it runs: the command must be in
// the compiled permission set, for window "main", from the application's own
// origin.
bridge::Gate make_permission_gate(const Folders& folders);

}  // namespace quenlow::config
