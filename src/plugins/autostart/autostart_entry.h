#pragma once

#include <filesystem>
#include <string>

#include "bridge/result.h"

namespace quenlow::plugins {

// The XDG autostart entry that starts `program` at login, named after the
// product. Fails for a path the entry format cannot hold (a line break).
bridge::Result<std::string> autostart_entry(const std::filesystem::path& program);

// $XDG_CONFIG_HOME/autostart/quenlow.desktop
std::filesystem::path autostart_entry_path(const std::filesystem::path& config_home);

}  // namespace quenlow::plugins
