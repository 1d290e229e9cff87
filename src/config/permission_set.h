#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/path_scope.h"
#include "bridge/router.h"
#include "config/folders.h"

namespace quenlow::config {

// One permitted command: its key, the window label it is granted to, and the
// path patterns of its file-system scope ("$APPDATA/**" ...), if it has one.
struct Permission {
    std::string key;
    std::string_view window;
    std::vector<std::string_view> allow_paths;
};

// The compiled permission set, in table order.
const std::vector<Permission>& permitted_commands();
const Permission* find_permission(std::string_view key);

// The gate every bridge request passes before it runs: the command must be in
// the compiled permission set, for window "main", from the application's own
// origin. Scoped commands check their own scope after it.
bridge::Gate make_permission_gate(const Folders& folders);

bool origin_allowed(std::string_view origin);
std::string command_refusal(std::string_view key);

// The real folders of a file-system command's scope ("plugin:fs|remove" ...);
// an empty scope for a command without one.
bridge::PathScope fs_scope(std::string_view key, const Folders& folders);

// The http commands' URL scope: every https URL, nothing else. The http
// plugin checks the first URL and every redirect hop.
bool http_url_allowed(std::string_view url);
std::string http_scope_refusal(std::string_view url);

}  // namespace quenlow::config
