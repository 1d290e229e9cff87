#pragma once

#include <filesystem>
#include <string>

namespace quenlow::config {

// The per-user folders the program works in, resolved once at start from the
// XDG base-directory variables (so a test can give the program a private home).
struct Folders {
    std::filesystem::path app_data;   // $XDG_DATA_HOME/com.quenlow.app
    std::filesystem::path app_config; // $XDG_CONFIG_HOME/com.quenlow.app (outside every bridge scope)
    std::filesystem::path app_cache;  // $XDG_CACHE_HOME/com.quenlow.app
    std::filesystem::path documents;  // the XDG documents folder, else ~/Documents
    std::filesystem::path temp;       // a private 0700 folder of this user
};

// Creates `folder` and every missing folder above it, private to the user
// (0700); folders that already exist keep their mode. Empty on success, else
// the system's reason.
std::string make_private_folders(const std::filesystem::path& folder);

// Resolves the folders and creates app_data, app_config, app_cache and temp
// when missing. Throws std::runtime_error when a folder cannot be made safely.
Folders resolve_folders();

}  // namespace quenlow::config
