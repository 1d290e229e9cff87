#include "config/permission_set.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "bridge/short_text.h"
#include "config/origin.h"

namespace quenlow::config {

namespace {

constexpr std::string_view k_main = "main";
constexpr std::string_view k_app_data = "$APPDATA/**";
constexpr std::string_view k_document = "$DOCUMENT/**";
constexpr std::string_view k_temp = "$TEMP/**";

void grant(std::vector<Permission>& set, std::string_view plugin,
           std::initializer_list<std::string_view> commands)
{
    for (auto command : commands)
        set.push_back({"plugin:" + std::string(plugin) + "|" + std::string(command), k_main, {}});
}

std::vector<Permission> build_permission_set()
{
    std::vector<Permission> set;
    grant(set, "app", {"version", "name", "identifier", "bundle_type", "register_listener",
                       "remove_listener", "supports_multiple_windows", "shell_version"});
    grant(set, "event", {"emit", "emit_to", "listen", "unlisten"});
    grant(set, "image", {"new", "from_bytes", "from_path", "rgba", "size"});
    grant(set, "menu", {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get",
                        "popup", "create_default", "set_as_app_menu", "set_as_window_menu", "text",
                        "set_text", "is_enabled", "set_enabled", "set_accelerator",
                        "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked",
                        "set_checked", "set_icon"});
    grant(set, "path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname",
                        "basename", "is_absolute"});
    grant(set, "resources", {"close"});
    grant(set, "tray", {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip",
                        "set_title", "set_visible", "set_temp_dir_path", "set_icon_as_template",
                        "set_icon_with_as_template", "set_show_menu_on_left_click"});
    grant(set, "webview", {"get_all_webviews", "webview_position", "webview_size",
                           "internal_toggle_devtools"});
    grant(set, "window", {"get_all_windows", "scale_factor", "inner_position", "outer_position",
                          "inner_size", "outer_size", "is_fullscreen", "is_minimized", "is_maximized",
                          "is_focused", "is_decorated", "is_resizable", "is_maximizable",
                          "is_minimizable", "is_closable", "is_visible", "is_enabled", "title",
                          "current_monitor", "primary_monitor", "monitor_from_point",
                          "available_monitors", "cursor_position", "theme", "is_always_on_top",
                          "activity_name", "scene_identifier", "internal_toggle_maximize"});
    grant(set, "autostart", {"enable", "disable", "is_enabled"});
    grant(set, "dialog", {"message", "open", "save"});

    // Each file-system command carries its own scope, in this order.
    set.push_back({"plugin:fs|read_text_file", k_main, {k_app_data, k_document}});
    set.push_back({"plugin:fs|read_file_range", k_main, {k_app_data, k_document}});
    set.push_back({"plugin:fs|write_text_file", k_main, {k_app_data, k_document}});
    set.push_back({"plugin:fs|mkdir", k_main, {k_app_data, k_document}});
    set.push_back({"plugin:fs|exists", k_main, {k_app_data, k_document}});
    set.push_back({"plugin:fs|remove", k_main, {k_app_data}});
    set.push_back({"plugin:fs|copy_file", k_main, {k_app_data}});
    set.push_back({"plugin:fs|read_dir", k_main, {k_app_data, k_document}});
    set.push_back({"plugin:fs|stat", k_main, {k_app_data, k_document}});

    grant(set, "http", {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"});
    grant(set, "process", {"exit", "restart"});
    grant(set, "shell", {"open"});
    grant(set, "sql", {"load", "select", "close"});

    // What the page needs beyond the default sets: database writes, the title
    // bar's buttons and drag region, and the updater's installer download.
    grant(set, "sql", {"execute"});
    grant(set, "window", {"minimize", "toggle_maximize", "hide", "start_dragging"});
    // What a close does: the page reports "关闭时最小化到托盘" to the host.
    grant(set, "window", {"set_close_to_tray", "is_close_to_tray"});
    set.push_back({"plugin:fs|write_file", k_main, {k_temp}});
    // A backup is written under a temporary name and renamed once complete.
    set.push_back({"plugin:fs|rename", k_main, {k_app_data}});
    // An export writes each table's file straight from the database, where
    // the page may write files.
    set.push_back({"plugin:sql|export_table", k_main, {k_app_data, k_document}});

    // Per-user secret storage for the key codec.
    grant(set, "secret", {"protect", "unprotect"});
    return set;
}

std::filesystem::path pattern_folder(std::string_view pattern, const Folders& folders)
{
    if (pattern == k_app_data)
        return folders.app_data;
    if (pattern == k_document)
        return folders.documents;
    if (pattern == k_temp) {
        // Asked for only by a write into it: the folder is made then.
        auto temp = folders.temp.get();
        return temp ? *temp : std::filesystem::path();
    }
    return {};
}

}  // namespace

const std::vector<Permission>& permitted_commands()
{
    static const std::vector<Permission> set = build_permission_set();
    return set;
}

const Permission* find_permission(std::string_view key)
{
    static const auto index = [] {
        std::unordered_map<std::string_view, const Permission*> map;
        for (const auto& permission : permitted_commands())
            map.emplace(permission.key, &permission);
        return map;
    }();
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

bool origin_allowed(std::string_view origin)
{
#ifdef QUENLOW_DEV_BUILD
    if (origin == k_dev_server_origin)
        return true;
#endif
    return origin == k_app_origin;
}

std::string command_refusal(std::string_view key)
{
    return "Command " + bridge::shortened(key) + " not allowed by ACL";
}

bridge::Gate make_permission_gate(const Folders&)
{
    return [](const bridge::Request& request) -> bridge::Result<void> {
        const Permission* permission = find_permission(request.cmd);
        if (!permission || permission->window != request.window || !origin_allowed(request.origin))
            return bridge::Error{command_refusal(request.cmd), bridge::ErrorKind::refused};
        return {};
    };
}

bridge::PathScope fs_scope(std::string_view key, const Folders& folders)
{
    bridge::PathScope scope;
    const Permission* permission = find_permission(key);
    if (!permission)
        return scope;
    for (auto pattern : permission->allow_paths) {
        // A folder that does not exist yet (documents) is still resolved
        // through any link above it.
        auto folder = bridge::real_path(pattern_folder(pattern, folders).string());
        if (folder)
            scope.allow.push_back(*folder);
    }
    // The configuration folder holds the key file of the secret store and
    // lies beside the autostart entries; whatever a folder setting makes of
    // the other scopes, the page never reaches it.
    if (auto config = bridge::real_path(folders.app_config.string()))
        scope.deny.push_back(*config);
    return scope;
}

bool http_url_allowed(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    auto same = [](char expected, char given) { return std::tolower(static_cast<unsigned char>(given)) == expected; };
    if (!std::equal(scheme.begin(), scheme.end(), url.begin(), same))
        return false;
    char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#';
}

std::string http_scope_refusal(std::string_view url)
{
    return "url not allowed on the configured scope: " + std::string(url);
}

}  // namespace quenlow::config
