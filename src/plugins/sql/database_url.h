#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quenlow::plugins::sql {

// The file a database URL ("sqlite:" + path) names. A relative path is taken
// inside `base`, the application's data folder. Null when the text is not a
// database URL.
std::optional<std::filesystem::path> database_file(const std::string& url, const std::filesystem::path& base);

}  // namespace quenlow::plugins::sql
