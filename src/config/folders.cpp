#include "config/folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/app_info.h"

namespace quenlow::config {

namespace {

std::filesystem::path env_or(const char* name, const std::filesystem::path& fallback)
{
    const char* value = std::getenv(name);
    if (value && *value && std::filesystem::path(value).is_absolute())
        return value;
    return fallback;
}

std::filesystem::path home()
{
    return env_or("HOME", g_get_home_dir());
}

std::filesystem::path documents_folder()
{
    // GLib reads user-dirs.dirs from XDG_CONFIG_HOME; it answers null when no
    // documents folder is configured.
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS))
        return dir;
    return home() / "Documents";
}

// The temporary folder is ours alone: made 0700, and refused when something
// else (another user's folder, a link) already stands at that name.
std::filesystem::path private_temp_folder()
{
    std::filesystem::path base = env_or("XDG_RUNTIME_DIR", {});
    if (base.empty())
        base = std::filesystem::path(g_get_tmp_dir());
    auto folder = base / (std::string(k_identifier) + "-" + std::to_string(getuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create temporary folder " + folder.string());
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        throw std::runtime_error("temporary folder is not a private folder: " + folder.string());
    if ((info.st_mode & 0077) != 0 && chmod(folder.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make temporary folder private: " + folder.string());
    return std::filesystem::canonical(folder);
}

std::filesystem::path make(const std::filesystem::path& folder)
{
    if (auto error = make_private_folders(folder); !error.empty())
        throw std::runtime_error("cannot create folder " + folder.string() + ": " + error);
    return std::filesystem::canonical(folder);
}

}  // namespace

std::string make_private_folders(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        return std::strerror(errno);
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return std::strerror(errno);
    return S_ISDIR(info.st_mode) ? std::string() : std::strerror(ENOTDIR);
}

Folders resolve_folders()
{
    Folders folders;
    folders.app_data = make(env_or("XDG_DATA_HOME", home() / ".local/share") / k_identifier);
    folders.app_config = make(env_or("XDG_CONFIG_HOME", home() / ".config") / k_identifier);
    folders.app_cache = make(env_or("XDG_CACHE_HOME", home() / ".cache") / k_identifier);
    folders.documents = documents_folder();
    folders.temp = private_temp_folder();
    return folders;
}

}  // namespace quenlow::config
