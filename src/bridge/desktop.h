#pragma once

#include <string>

namespace quenlow::bridge {

// What the plugins need from the desktop: implemented over GTK in src/shell/
// for the program, and by a headless stand-in in the bridge test server. All
// members are called on the main thread.
class Desktop {
public:
    virtual ~Desktop() = default;

    // A non-modal native message box (the page's alert).
    virtual void show_message(const std::string& title, const std::string& text,
                              const std::string& kind) = 0;

    // Opens a URI with the system's default handler; false with `error` set
    // when that fails.
    virtual bool open_uri(const std::string& uri, std::string& error) = 0;

    // Ends the event loop; the process exits with `code`.
    virtual void exit(int code) = 0;
};

}  // namespace quenlow::bridge
