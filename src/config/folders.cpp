#include "config/folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>

#include <glib.h>
#include <sys/stat.h>

#include "bridge/path_scope.h"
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

bridge::Result<std::filesystem::path> resolved_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    auto resolved = std::filesystem::canonical(folder, error);
    if (error)
        return bridge::Error{"cannot resolve folder " + folder.string() + ": " + error.message()};
    return resolved;
}

bridge::Result<std::filesystem::path> make(const std::filesystem::path& folder)
{
    if (auto made = make_private_folders(folder); !made)
        return bridge::Error{"cannot create folder " + folder.string() + ": " + made.error()};
    return resolved_folder(folder);
}

// The folder the user's documents setting names, when it may be handed to
// the page: a real folder strictly below the home folder that holds neither
// our configuration (the key file) nor our data. A documents folder that
// xdg-user-dirs switched off names the home folder itself.
std::optional<std::filesystem::path> configured_documents(const std::filesystem::path& home_folder,
                                                          const Folders& folders)
{
    // GLib reads user-dirs.dirs from XDG_CONFIG_HOME; it answers null when no
    // documents folder is configured.
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (!dir)
        return std::nullopt;
    std::error_code error;
    auto real = std::filesystem::canonical(dir, error);
    if (error || !std::filesystem::is_directory(real, error))
        return std::nullopt;
    if (real == home_folder || !bridge::is_within(home_folder, real) || bridge::is_within(real, folders.app_config) ||
        bridge::is_within(real, folders.app_data))
        return std::nullopt;
    return real;
}

// Otherwise ~/Documents, made private when missing. A documents folder that
// cannot be made does not stop the program: exports there then fail with
// their own reason.
std::filesystem::path documents_folder(const Folders& folders)
{
    std::error_code error;
    auto home_folder = std::filesystem::weakly_canonical(home(), error);
    if (error)
        home_folder = home();
    if (auto configured = configured_documents(home_folder, folders))
        return *configured;
    auto fallback = home_folder / "Documents";
    auto made = make(fallback);
    if (made)
        return std::move(made).value();
    std::fprintf(stderr, "[lib] %s\n", made.error().c_str());
    return fallback;
}

}  // namespace

bridge::Result<void> make_private_folders(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        return bridge::Error{std::strerror(errno)};
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return bridge::Error{std::strerror(errno)};
    if (!S_ISDIR(info.st_mode))
        return bridge::Error{std::strerror(ENOTDIR)};
    return {};
}

bridge::Result<Folders> resolve_folders()
{
    Folders folders;
    for (auto [folder, variable, fallback] : {
             std::tuple{&folders.app_data, "XDG_DATA_HOME", home() / ".local/share"},
             std::tuple{&folders.app_config, "XDG_CONFIG_HOME", home() / ".config"},
             std::tuple{&folders.app_cache, "XDG_CACHE_HOME", home() / ".cache"},
         }) {
        auto made = make(env_or(variable, fallback) / k_identifier);
        if (!made)
            return bridge::Error{made.error()};
        *folder = std::move(made).value();
    }
    folders.documents = documents_folder(folders);
    std::filesystem::path runtime = env_or("XDG_RUNTIME_DIR", {});
    folders.temp = TempFolder::under(runtime.empty() ? std::filesystem::path(g_get_tmp_dir()) : runtime);
    return folders;
}

}  // namespace quenlow::config
