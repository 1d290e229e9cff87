#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gio/gio.h>

#include "bridge/result.h"
#include "glib/glib_ptr.h"

namespace quenlow::shell {

// The one running instance of the program in the user's desktop session: the
// application id owned on the session bus, or, without a bus, a lock file in
// the user's runtime folder. A second start asks the running instance to
// present its window and ends.
class SingleInstance {
public:
    // Claims the instance. Answers null when another instance runs; it has
    // then been asked to present its window.
    static bridge::Result<std::unique_ptr<SingleInstance>> claim(const std::string& app_id);
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Called from the event loop each time another start asks for the window.
    void on_activate(std::function<void()> handler);

private:
    static void on_bus_activate(GApplication*, gpointer self);
    static gboolean on_signal(gpointer self);
    bridge::Result<bool> claim_lock(const std::string& app_id);

    std::function<void()> m_on_activate;
    glib::GObjectPtr<GApplication> m_application;
    int m_lock = -1;
    unsigned m_signal_source = 0;
};

}  // namespace quenlow::shell
