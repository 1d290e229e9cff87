/*
 * Does path arithmetic on strings, with '/' as the only separator. normalize collapses "." and
 * ".." segments and repeated slashes. join and resolve build on normalize, and dirname, basename
 * and extname build on strip_trailing_slashes. split keeps empty segments so that each caller
 * decides what they mean, and nothing here touches the file system.
 */
#include "plugins/path/path_text.h"

namespace quenlow::plugins::path_text {

namespace {

std::vector<std::string> split(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= keeps a final empty segment, so "a/" splits into "a" and "", and "" gives a single
    // empty part.
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::string strip_trailing_slashes(std::string path)
{
    // At least one character is kept, so "/" and "///" both end as "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string normalize(const std::string& path)
{
    if (path.empty())
        return ".";
    bool absolute = path.front() == '/';
    bool trailing = path.back() == '/';
    std::vector<std::string> kept;
    for (auto& part : split(path)) {
        if (part.empty() || part == ".")
            continue;
        // A ".." cancels the previous kept name. At the top of an absolute path it is dropped, and
        // in a relative one it is kept, so "../a/../.." becomes "../..".
        if (part == "..") {
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    std::string result(absolute ? "/" : "");
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result.push_back('/');
        result.append(kept[i]);
    }
    // When everything cancels out, as in "a/..", the result is ".".
    if (result.empty())
        result.push_back('.');
    // The trailing slash survives only when a name is left, so "/" stays "/" and "a/./" becomes
    // "a/".
    if (trailing && !kept.empty())
        result.push_back('/');
    return result;
}

std::string join(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const auto& part : parts) {
        // Empty parts add no separator, and the result goes through normalize, so join of no parts
        // is ".".
        if (part.empty())
            continue;
        if (!joined.empty())
            joined.push_back('/');
        joined.append(part);
    }
    return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, const std::string& cwd)
{
    std::string resolved;
    // Walks from right to left and stops as soon as the accumulated path starts with '/'. Parts to
    // the left of that are ignored, e.g. {"a", "/b", "c"} gives "/b/c".
    for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(resolved); ++it) {
        if (it->empty())
            continue;
        resolved = resolved.empty() ? *it : std::string(*it).append("/").append(resolved);
    }
    // Still relative after all the parts, so the working directory is put in front.
    if (!is_absolute(resolved))
        resolved = resolved.empty() ? cwd : std::string(cwd).append("/").append(resolved);
    // Unlike normalize, the result never ends in a slash except for the root itself.
    return strip_trailing_slashes(normalize(resolved));
}

std::string dirname(const std::string& path)
{
    if (path.empty())
        return ".";
    // Trailing slashes are dropped first, so "a/b/" has the dirname "a".
    std::string stripped = strip_trailing_slashes(path);
    auto slash = stripped.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    // Stripping again collapses a run of slashes before the last name, e.g. "a//b" gives "a"
    // rather than "a/".
    return strip_trailing_slashes(stripped.substr(0, slash));
}

std::string basename(const std::string& path, const std::string& suffix)
{
    std::string stripped = strip_trailing_slashes(path);
    // The root has no last component and yields an empty name.
    if (stripped == "/")
        return "";
    auto slash = stripped.rfind('/');
    std::string name = slash == std::string::npos ? stripped : stripped.substr(slash + 1);
    if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
        name.resize(name.size() - suffix.size());
    return name;
}

std::string extname(const std::string& path)
{
    std::string name = basename(path);
    auto dot = name.rfind('.');
    // A dot in first place (".bashrc") or in last place ("a.") counts as no extension.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return "";
    return name.substr(dot + 1);
}

bool is_absolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

}  // namespace quenlow::plugins::path_text
