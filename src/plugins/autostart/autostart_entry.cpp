#include "plugins/autostart/autostart_entry.h"

#include "config/app_info.h"

namespace quenlow::plugins {

namespace {

// Exec holds the program as one quoted argument: inside the quotes ", `, $
// and \ take a backslash, and the value as a whole escapes each backslash
// again; % stands for itself only when doubled.
bridge::Result<std::string> quoted_exec(const std::string& program)
{
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '\n' || c == '\r')
            return bridge::Error{"the program's path holds a line break"};
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '\\')
            quoted += "\\\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

bridge::Result<std::string> autostart_entry(const std::filesystem::path& program)
{
    auto exec = quoted_exec(program.string());
    if (!exec)
        return exec;
    return std::string("[Desktop Entry]\n") + "Type=Application\n" + "Name=" + config::k_product_name + "\n" +
           "Exec=" + *exec + "\n" + "X-GNOME-Autostart-enabled=true\n";
}

std::filesystem::path autostart_entry_path(const std::filesystem::path& config_home)
{
    return config_home / "autostart" / "quenlow.desktop";
}

}  // namespace quenlow::plugins
