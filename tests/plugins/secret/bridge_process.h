#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

namespace quenlow::test {

// A run of the headless bridge server (build/quenlow-bridge) with a given
// home folder and environment: every request line is sent, input is closed,
// and the answers and standard error are collected.
struct BridgeRun {
    std::map<int, nlohmann::json> answers;  // by request id
    std::string errors;                     // standard error
    int exit_code = -1;
};

// A request given as text is sent as that line, unchanged. `env` holds variables to set; a variable set to the empty text is removed.
// DISPLAY, WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS are always removed
// unless given.
BridgeRun run_bridge(const std::filesystem::path& home, const std::vector<nlohmann::json>& requests,
                     const std::map<std::string, std::string>& env = {});

// A run of the headless bridge server fed one request at a time, so that a
// test can see which answers have come while others are still awaited.
class BridgeSession {
public:
    BridgeSession(const std::filesystem::path& home, const std::map<std::string, std::string>& env = {});
    ~BridgeSession();
    BridgeSession(const BridgeSession&) = delete;
    BridgeSession& operator=(const BridgeSession&) = delete;

    void send(const nlohmann::json& request);
    // The answers written so far, by request id.
    std::map<int, nlohmann::json> answers() const;
    // Waits until request `id` is answered or `limit` has passed.
    bool wait_for(int id, std::chrono::milliseconds limit) const;
    // Closes the input and waits for the server to answer the rest and end.
    BridgeRun finish();

private:
    std::filesystem::path m_home;
    int m_input = -1;
    pid_t m_pid = -1;
};

// A private D-Bus session bus without service activation, optionally with a
// gnome-keyring Secret Service on it (its login keyring unlocked, or left
// locked). Everything it starts is stopped when it goes away.
class PrivateBus {
public:
    enum class Keyring { none, unlocked, locked };
    PrivateBus(const std::filesystem::path& folder, Keyring keyring);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return m_address; }
    // Runs a command line with this bus as the session bus; returns its output.
    std::string run(const std::string& command) const;

private:
    void start_keyring(bool unlock);
    void wait_for_keyring(bool present) const;

    std::filesystem::path m_folder;
    std::string m_address;
    pid_t m_bus = -1;
    pid_t m_keyring = -1;
};

// Makes a fresh, private temporary folder, removed when the holder goes away.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace quenlow::test
