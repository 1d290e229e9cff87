#include "plugins/sql/database_url.h"

#include <string_view>
#include <system_error>

namespace quenlow::plugins::sql {

std::optional<std::filesystem::path> database_file(const std::string& url, const std::filesystem::path& base)
{
    constexpr std::string_view scheme = "sqlite:";
    if (!url.starts_with(scheme) || url.size() == scheme.size() || url.find('\0') != std::string::npos)
        return std::nullopt;
    std::filesystem::path path(url.substr(scheme.size()));
    if (path.is_relative())
        path = base / path;
    // Two spellings of one file ("a/../b.db", a linked folder) must meet on
    // the same connection.
    std::error_code ignored;
    auto resolved = std::filesystem::weakly_canonical(path, ignored);
    return resolved.empty() ? path.lexically_normal() : resolved;
}

}  // namespace quenlow::plugins::sql
