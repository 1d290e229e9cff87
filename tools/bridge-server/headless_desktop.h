#pragma once

#include "bridge/desktop.h"
#include "bridge/message.h"
#include "bridge/window_control.h"

namespace quenlow::bridge_server {

// The desktop of a machine with no screen: message boxes, opened URIs, file
// dialogs, exits and restarts are recorded (and written to stderr) instead of
// shown. File dialogs answer as if the user cancelled.
class HeadlessDesktop final : public bridge::Desktop {
public:
    void show_message(const std::string& title, const std::string& text, const std::string& kind) override;
    bridge::Result<void> open_uri(const std::string& uri) override;
    void exit(int code) override;
    void choose_files(const bridge::FileDialogOptions& options,
                      std::function<void(bridge::FileChoice)> done) override;
    bridge::Result<void> restart() override;

    // Everything recorded so far, as {"messages", "opened", "dialogs", "exits", "restarts"}.
    bridge::Json events() const;

private:
    bridge::Json m_messages = bridge::Json::array();
    bridge::Json m_opened = bridge::Json::array();
    bridge::Json m_dialogs = bridge::Json::array();
    bridge::Json m_exits = bridge::Json::array();
    int m_restarts = 0;
};

// Window "main" without a screen: it keeps its state, so that the window
// getters see what the window commands did, and records each action.
class HeadlessWindow final : public bridge::WindowControl {
public:
    HeadlessWindow();

    bridge::WindowState state() override { return m_state; }
    void minimize() override;
    void toggle_maximize() override;
    void hide() override;
    void start_dragging() override;
    void set_close_to_tray(bool on) override { m_close_to_tray = on; }
    bool close_to_tray() override { return m_close_to_tray; }

    bridge::Json actions() const { return m_actions; }

private:
    bridge::WindowState m_state;
    bool m_close_to_tray = true;
    bridge::Json m_actions = bridge::Json::array();
};

}  // namespace quenlow::bridge_server
