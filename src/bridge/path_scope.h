#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlow::bridge {

// Where an absolute path really leads: every symbolic link followed (dangling
// ones too), "." and ".." removed. The part below the deepest existing
// ancestor is appended as written. Empty for a relative path, a path with a
// NUL byte, a link loop, or ".." below a missing folder.
std::optional<std::filesystem::path> real_path(std::string_view path);

// Whether `path` is `folder` or lies below it, component by component; both
// are real paths.
bool is_within(const std::filesystem::path& folder, const std::filesystem::path& path);

// A path scope over real folders: each folder admits itself and everything
// below it. Deny wins over allow.
struct PathScope {
    std::vector<std::filesystem::path> allow;
    std::vector<std::filesystem::path> deny;
};

bool scope_admits(const PathScope& scope, const std::filesystem::path& real);

// The real path when the scope admits `path`, otherwise empty.
std::optional<std::filesystem::path> admit_path(const PathScope& scope, std::string_view path);

std::string forbidden_path(std::string_view path);

// Decodes %XX escapes (the form encodeURIComponent produces). Empty for a
// malformed escape or an escape that decodes to a NUL byte.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace quenlow::bridge
