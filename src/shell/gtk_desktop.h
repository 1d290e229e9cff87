#pragma once

#include <functional>

#include "bridge/desktop.h"

namespace quenlow::shell {

// The desktop services over GTK and GIO.
class GtkDesktop final : public bridge::Desktop {
public:
    // `request_exit` ends the event loop with the given code.
    explicit GtkDesktop(std::function<void(int)> request_exit);

    void show_message(const std::string& title, const std::string& text, const std::string& kind) override;
    bridge::Result<void> open_uri(const std::string& uri) override;
    void exit(int code) override;
    void choose_files(const bridge::FileDialogOptions& options, std::function<void(bridge::FileChoice)> done) override;

private:
    std::function<void(int)> m_request_exit;
};

}  // namespace quenlow::shell
