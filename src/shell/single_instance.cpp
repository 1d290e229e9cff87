#include "shell/single_instance.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <unistd.h>

namespace quenlow::shell {

namespace {

// The process id the lock holder wrote into its lock file, or 0.
pid_t holder_of(int lock)
{
    char text[32] = {};
    ssize_t length = pread(lock, text, sizeof text - 1, 0);
    if (length <= 0)
        return 0;
    long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

bridge::Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::string& app_id)
{
    auto instance = std::make_unique<SingleInstance>();
    instance->m_application = glib::adopt(g_application_new(app_id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    g_signal_connect(instance->m_application.get(), "activate", G_CALLBACK(on_bus_activate), instance.get());
    GError* raw = nullptr;
    if (!g_application_register(instance->m_application.get(), nullptr, &raw)) {
        glib::GErrorPtr error(raw);
        return bridge::Error{"cannot claim the application's instance: " +
                             std::string(error ? error->message : "unknown error")};
    }
    GDBusConnection* bus = g_application_get_dbus_connection(instance->m_application.get());
    if (g_application_get_is_remote(instance->m_application.get())) {
        // The running instance gets the request once it reached the bus.
        g_application_activate(instance->m_application.get());
        if (bus)
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        return std::unique_ptr<SingleInstance>();
    }
    if (bus)
        return instance;
    // Without a session bus the application is not unique by itself.
    auto first = instance->claim_lock(app_id);
    if (!first)
        return bridge::Error{first.error()};
    if (!*first)
        return std::unique_ptr<SingleInstance>();
    return instance;
}

// The lock lives in the user's runtime folder (else the user's cache folder,
// never a shared one) and holds the holder's process id; a second start
// signals that process to present its window. (The web engine's collector
// takes SIGUSR1 for itself.)
bridge::Result<bool> SingleInstance::claim_lock(const std::string& app_id)
{
    auto path = std::filesystem::path(g_get_user_runtime_dir()) / (app_id + ".lock");
    m_lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0)
        return bridge::Error{"cannot open the instance lock " + path.string() + ": " + std::strerror(errno)};
    if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return bridge::Error{"cannot take the instance lock " + path.string() + ": " + std::strerror(errno)};
        pid_t holder = holder_of(m_lock);
        if (holder == 0 || kill(holder, SIGUSR2) != 0)
            return bridge::Error{"another instance holds " + path.string() + " and cannot be reached"};
        return false;
    }
    std::string pid = std::to_string(getpid());
    if (ftruncate(m_lock, 0) != 0 || pwrite(m_lock, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        return bridge::Error{"cannot write the instance lock " + path.string() + ": " + std::strerror(errno)};
    m_signal_source = g_unix_signal_add(SIGUSR2, on_signal, this);
    return true;
}

SingleInstance::~SingleInstance()
{
    if (m_signal_source)
        g_source_remove(m_signal_source);
    if (m_application)
        g_signal_handlers_disconnect_by_data(m_application.get(), this);
    if (m_lock >= 0)
        close(m_lock);
}

void SingleInstance::on_activate(std::function<void()> handler)
{
    m_on_activate = std::move(handler);
}

void SingleInstance::on_bus_activate(GApplication*, gpointer self)
{
    auto* instance = static_cast<SingleInstance*>(self);
    if (instance->m_on_activate)
        instance->m_on_activate();
}

gboolean SingleInstance::on_signal(gpointer self)
{
    on_bus_activate(nullptr, self);
    return G_SOURCE_CONTINUE;
}

}  // namespace quenlow::shell
