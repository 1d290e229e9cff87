#include "plugins/shell/open_rule.h"

#include <regex>

#include <sys/stat.h>

#include "bridge/path_scope.h"

namespace quenlow::plugins {

bool matches_open_rule(std::string_view value)
{
    static const std::regex rule(k_open_rule);
    // A whole match: "." stops at a line break, so nothing can ride along on
    // a second line.
    return std::regex_match(value.begin(), value.end(), rule);
}

bool is_installer_name(std::string_view file)
{
    static const std::regex name(R"(Quenlow_[0-9A-Za-z.+-]+_setup\.(exe|deb|rpm|AppImage))");
    return std::regex_match(file.begin(), file.end(), name);
}

bool is_installer_path(std::string_view value, const std::filesystem::path& temp)
{
    std::filesystem::path path(value);
    if (!path.is_absolute() || value.find('\0') != std::string_view::npos)
        return false;
    std::string file = path.filename().string();
    if (!is_installer_name(file))
        return false;
    auto folder = bridge::real_path(path.parent_path().string());
    if (!folder || *folder != temp)
        return false;
    // The file itself must not be a link to somewhere else.
    struct stat info {};
    return lstat((*folder / file).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> open_refusal(std::string_view value, const std::filesystem::path& temp)
{
    if (matches_open_rule(value) || is_installer_path(value, temp))
        return std::nullopt;
    return std::string("Scoped command argument at position 0 must match regex validation ") + k_open_rule;
}

bool link_may_open_externally(std::string_view uri)
{
    return matches_open_rule(uri);
}

}  // namespace quenlow::plugins
