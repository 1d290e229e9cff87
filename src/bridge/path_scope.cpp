/*
 * Turns absolute paths into real paths by walking them one component at a time, asking lstat about
 * each one and splicing symbolic-link targets back into the queue of components still to walk. It
 * also checks real paths against allow and deny folder lists. admit_path joins the two: the path
 * is resolved first, so a scope judges where a link leads rather than how the path is spelled.
 * percent_decode undoes URI escapes.
 */
#include "bridge/path_scope.h"

#include <algorithm>
#include <cerrno>
#include <deque>

#include <climits>

#include <sys/stat.h>

namespace quenlow::bridge {

namespace {

namespace fs = std::filesystem;

// The kernel gives up after 40 links as well.
constexpr int k_max_link_hops = 40;

void push_components_front(std::deque<std::string>& queue, const std::string& path)
{
    // Parts are gathered first and inserted together so they keep their order ahead of what was
    // already queued: target "x/./y" in front of [c] gives [x, y, c].
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = slash + 1;
    }
    queue.insert(queue.begin(), parts.begin(), parts.end());
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<fs::path> real_path(std::string_view path)
{
    // Longer paths cannot name a file; refusing them first keeps the walk short.
    if (path.empty() || path.size() > PATH_MAX || path.front() != '/' || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::deque<std::string> queue;
    push_components_front(queue, std::string(path));
    // Built in place, so that each step costs its own component only.
    std::string resolved;
    bool missing = false;
    int hops = 0;
    while (!queue.empty()) {
        std::string part = std::move(queue.front());
        queue.pop_front();
        if (part == "..") {
            if (missing)
                return std::nullopt;
            // At the root resolved stays empty, so "/.." gives "/"; otherwise it is cut at its
            // last slash, turning "/a/b" into "/a".
            resolved.resize(resolved.empty() ? 0 : resolved.rfind('/'));
            continue;
        }
        std::size_t parent_length = resolved.size();
        resolved += '/';
        resolved += part;
        if (resolved.size() > PATH_MAX)
            return std::nullopt;
        // Below a missing component there is nothing to ask lstat about, so the rest is appended
        // as written.
        if (missing)
            continue;
        struct stat info {};
        if (lstat(resolved.c_str(), &info) != 0) {
            // ENOTDIR means an ancestor is not a folder, which also counts as missing; any other
            // failure gives no answer.
            if (errno != ENOENT && errno != ENOTDIR)
                return std::nullopt;
            missing = true;
            continue;
        }
        if (!S_ISLNK(info.st_mode))
            continue;
        // Hops are counted across the whole walk, not per chain of links.
        if (++hops > k_max_link_hops)
            return std::nullopt;
        std::error_code error;
        fs::path target = fs::read_symlink(resolved, error);
        if (error)
            return std::nullopt;
        // A relative target replaces the link's own component: "/home/u/ln" pointing to "../d" is
        // cut to "/home/u" and then queues "..", "d", ending at "/home/d".
        resolved.resize(target.is_absolute() ? 0 : parent_length);
        push_components_front(queue, target.string());
    }
    return resolved.empty() ? fs::path("/") : fs::path(resolved);
}

bool is_within(const fs::path& folder, const fs::path& path)
{
    // The comparison is by whole components, so folder "/a/b" holds "/a/b/c" but not "/a/bc"; a
    // path shorter than the folder leaves folder components unmatched and fails.
    auto [folder_end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end();
}

bool scope_admits(const PathScope& scope, const fs::path& real)
{
    auto within = [&](const fs::path& folder) { return is_within(folder, real); };
    // Deny is checked first; an empty allow list admits nothing.
    if (std::any_of(scope.deny.begin(), scope.deny.end(), within))
        return false;
    return std::any_of(scope.allow.begin(), scope.allow.end(), within);
}

std::optional<fs::path> admit_path(const PathScope& scope, std::string_view path)
{
    auto real = real_path(path);
    if (!real || !scope_admits(scope, *real))
        return std::nullopt;
    return real;
}

std::string forbidden_path(std::string_view path)
{
    return "forbidden path: " + std::string(path);
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        // A '%' needs two hex digits after it: "%41" gives "A", while "%4", "%zz" and "%00" fail.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

}  // namespace quenlow::bridge
