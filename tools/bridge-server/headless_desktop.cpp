/*
 * Implements the screenless desktop and window used by the bridge server. Each desktop call writes
 * a line to stderr and appends its details to a JSON list, and events() returns all the lists at
 * once. Each window command updates the kept WindowState, so later state() calls see it, and
 * appends the command's name to the action list. File dialogs answer at once with no files chosen.
 */
#include "headless_desktop.h"

#include <iostream>

namespace quenlow::bridge_server {

namespace {

void note(const std::string& what, const bridge::Json& detail)
{
    std::cerr << "[bridge-server] " << what << " " << detail.dump() << std::endl;
}

}  // namespace

void HeadlessDesktop::show_message(const std::string& title, const std::string& text, const std::string& kind)
{
    // The stored record is the same JSON that is printed, so stderr and events() always agree.
    bridge::Json message = {{"title", title}, {"message", text}, {"kind", kind}};
    note("message", message);
    m_messages.push_back(std::move(message));
}

bridge::Result<void> HeadlessDesktop::open_uri(const std::string& uri)
{
    note("open", uri);
    m_opened.push_back(uri);
    return {};
}

void HeadlessDesktop::exit(int code)
{
    note("exit", code);
    m_exits.push_back(code);
}

void HeadlessDesktop::choose_files(const bridge::FileDialogOptions& options,
                                   std::function<void(bridge::FileChoice)> done)
{
    bridge::Json dialog = {{"save", options.save}, {"directory", options.directory},
                           {"multiple", options.multiple}, {"title", options.title},
                           {"defaultPath", options.default_path}};
    note("dialog", dialog);
    m_dialogs.push_back(std::move(dialog));
    // done runs before choose_files returns, with an empty list, as a cancelled dialog would give.
    // Callers must cope with the callback running synchronously.
    done(std::vector<std::string>{});
}

bridge::Result<void> HeadlessDesktop::restart()
{
    note("restart", nullptr);
    ++m_restarts;
    return {};
}

bridge::Json HeadlessDesktop::events() const
{
    return {{"messages", m_messages}, {"opened", m_opened}, {"dialogs", m_dialogs},
            {"exits", m_exits}, {"restarts", m_restarts}};
}

HeadlessWindow::HeadlessWindow()
{
    // A new window reports 1200 by 800 for both its outer and inner size, is focused, titled and
    // light-themed. Every other WindowState field keeps its default.
    m_state.width = m_state.inner_width = 1200;
    m_state.height = m_state.inner_height = 800;
    m_state.focused = true;
    m_state.title = "Quenlow";
    m_state.theme = "light";
}

void HeadlessWindow::minimize()
{
    m_state.minimized = true;
    m_actions.push_back("minimize");
}

void HeadlessWindow::toggle_maximize()
{
    m_state.maximized = !m_state.maximized;
    m_actions.push_back("toggle_maximize");
}

void HeadlessWindow::hide()
{
    m_state.visible = false;
    m_actions.push_back("hide");
}

void HeadlessWindow::start_dragging()
{
    m_actions.push_back("start_dragging");
}

}  // namespace quenlow::bridge_server
