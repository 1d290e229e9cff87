/*
 * TempFolder keeps its state behind a shared pointer, so every copy sees one base, one folder and
 * one mutex. under() records only a base, and the first get() makes the folder there with mkdtemp
 * and caches its canonical path. existing() fills in the folder instead, so get() returns it
 * without creating anything. A default-constructed TempFolder has no state, and its get() fails.
 */
#include "config/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "config/app_info.h"

namespace quenlow::config {

struct TempFolder::State {
    std::mutex mutex;
    std::filesystem::path base;
    std::filesystem::path folder;  // empty until made
};

TempFolder TempFolder::under(std::filesystem::path base)
{
    TempFolder temp;
    temp.m_state = std::make_shared<State>();
    temp.m_state->base = std::move(base);
    return temp;
}

TempFolder TempFolder::existing(std::filesystem::path folder)
{
    TempFolder temp;
    temp.m_state = std::make_shared<State>();
    temp.m_state->folder = std::move(folder);
    return temp;
}

bridge::Result<std::filesystem::path> TempFolder::get() const
{
    if (!m_state)
        return bridge::Error{"no temporary folder"};
    // The lock covers both the check and the creation, so two threads asking at once get one
    // folder rather than two.
    std::lock_guard lock(m_state->mutex);
    if (!m_state->folder.empty())
        return m_state->folder;
    // With base /run/user/1000 the pattern is /run/user/1000/com.quenlow.app-XXXXXX; mkdtemp
    // replaces the six X's in place, which is why the pattern is a writable string.
    std::string pattern = (m_state->base / (std::string(k_identifier) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return bridge::Error{"cannot create a temporary folder under " + m_state->base.string() + ": " +
                             std::strerror(errno)};
    std::error_code error;
    auto folder = std::filesystem::canonical(pattern, error);
    if (error)
        return bridge::Error{"cannot resolve temporary folder " + pattern + ": " + error.message()};
    // Only a fully resolved folder is cached; after any failure nothing is stored, so the next
    // get() tries again.
    m_state->folder = folder;
    return folder;
}

}  // namespace quenlow::config
