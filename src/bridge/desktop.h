#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/result.h"

namespace quenlow::bridge {

// What a native file chooser is asked for.
struct FileDialogOptions {
    bool save = false;       // a save dialog (one path, may not exist yet)
    bool directory = false;  // choose folders instead of files
    bool multiple = false;   // allow several choices
    std::string title;
    std::string default_path;
    // Each filter is a name and its file extensions without the dot.
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
};

// What a file chooser answered: the chosen paths (none when the user
// cancelled), or why no chooser could be shown.
using FileChoice = Result<std::vector<std::string>>;

// What the plugins need from the desktop: implemented over GTK in src/shell/
// for the program, and by a headless stand-in in the bridge test server. All
// members are called on the main thread.
class Desktop {
public:
    virtual ~Desktop() = default;

    // A non-modal native message box (the page's alert).
    virtual void show_message(const std::string& title, const std::string& text,
                              const std::string& kind) = 0;

    // Opens a URI with the system's default handler.
    virtual Result<void> open_uri(const std::string& uri) = 0;

    // Ends the event loop; the process exits with `code`.
    virtual void exit(int code) = 0;

    // Shows a native file chooser without blocking the main loop; `done` is
    // called once, on the main thread. A desktop without file choosers
    // answers with an error.
    virtual void choose_files(const FileDialogOptions& options, std::function<void(FileChoice)> done);

    // Starts a new instance of the program with the same arguments, then ends
    // this one through exit(0). Fails when the new instance could not be
    // started (this one keeps running).
    virtual Result<void> restart();
};

}  // namespace quenlow::bridge
