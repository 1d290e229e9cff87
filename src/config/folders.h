#pragma once

#include <filesystem>
#include <string>

#include "bridge/result.h"
#include "config/temp_folder.h"

namespace quenlow::config {

// The per-user folders the program works in, resolved once at start from the
// XDG base-directory variables (so a test can give the program a private home).
struct Folders {
    std::filesystem::path app_data;   // $XDG_DATA_HOME/com.quenlow.app
    std::filesystem::path app_config; // $XDG_CONFIG_HOME/com.quenlow.app (outside every bridge scope)
    std::filesystem::path app_cache;  // $XDG_CACHE_HOME/com.quenlow.app
    std::filesystem::path documents;  // the XDG documents folder, else ~/Documents
    TempFolder temp;                  // a private 0700 folder of this user, made when first needed
};

// Creates `folder` and every missing folder above it, private to the user
// (0700); folders that already exist keep their mode. Fails with the system's
// reason.
bridge::Result<void> make_private_folders(const std::filesystem::path& folder);

// Resolves the folders and creates app_data, app_config, app_cache and the
// documents folder when missing. Fails when a folder cannot be made safely.
bridge::Result<Folders> resolve_folders();

}  // namespace quenlow::config
