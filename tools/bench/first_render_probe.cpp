// Starts a program, reports the milliseconds until its window first shows
// dark pixels (the page's text) and, after a pause, the resident memory of
// the program and all its descendant processes (the web engine's helpers).
// Usage: first_render_probe SETTLE_MS PROGRAM [ARG...]
// Prints one JSON line: {"first_render_ms": N, "rss_kib": N}.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the _NET_WM_PID a client sets on its window. It returns -1 when the server has never
// interned that atom, or when the window has no single cardinal value for it.
long window_pid(Display* display, Window window)
{
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    if (pid_atom == None)
        return -1;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    // Asks for one 32-bit item. Xlib returns format-32 data as an array of long-sized values,
    // which is why the value is read as an unsigned long.
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// A viewable window of `pid` anywhere in the tree (window managers reparent).
Window find_window(Display* display, Window root, long pid)
{
    // XQueryTree overwrites root with the tree's root. This does no harm because root is a
    // by-value copy.
    Window parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    // Searches depth first. A child matches only if it belongs to pid, is viewable and is wider
    // than 100 pixels. Otherwise its subtree is searched, and the loop stops at the first window
    // found.
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (window_pid(display, children[i]) == pid && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && attributes.width > 100)
            found = children[i];
        else
            found = find_window(display, children[i], pid);
    }
    if (children)
        XFree(children);
    return found;
}

bool shows_dark_pixels(Display* display, Window window)
{
    // Reads only the top-left 400 by 200 pixels. If that rectangle is not fully inside a viewable
    // window, XGetImage fails, the installed handler swallows the X error, and a null image makes
    // this return false.
    XImage* image = XGetImage(display, window, 0, 0, 400, 200, AllPlanes, ZPixmap);
    if (!image)
        return false;
    // Text on a light page: some dark pixels in a mostly light area (a window
    // not painted yet is one flat colour, often black).
    long dark = 0, light = 0, samples = 0;
    for (int y = 0; y < image->height; y += 2) {
        // Samples every second pixel in both directions: 200 by 100, or 20,000 samples for a full
        // image.
        for (int x = 0; x < image->width; x += 2, ++samples) {
            unsigned long pixel = XGetPixel(image, x, y);
            // Adds the red, green and blue bytes of a 24-bit pixel, giving a sum from 0 to 765. A
            // sum under 200 counts as dark and one over 600 as light.
            int sum = static_cast<int>(((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff));
            dark += sum < 200;
            light += sum > 600;
        }
    }
    XDestroyImage(image);
    // Needs at least one dark sample and more than half the samples light. For 20,000 samples that
    // means over 10,000 light ones, so an all-black unpainted window fails.
    return dark > 0 && light * 2 > samples;
}

// Maps each numeric entry under /proc to its parent's pid, taken from the process's stat line.
std::map<long, long> parents()
{
    std::map<long, long> result;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        long pid = std::atol(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name in parentheses may itself contain spaces or ')'. The last ')' is
        // therefore used, and the fields after it are read: first the state, then the parent pid.
        auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // close + 2 skips the ')' and the space that follows it.
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        result[pid] = ppid;
    }
    closedir(proc);
    return result;
}

// Returns the VmRSS figure in KiB; atol skips the spaces before the number. Returns 0 when the
// file or the line is missing, as for a process that has already exited.
long rss_kib(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

long tree_rss_kib(long root)
{
    auto tree = parents();
    std::set<long> members{root};
    // Keeps adding children of members until a pass adds none. This collects the whole subtree
    // whatever order the map lists the pids in.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto [pid, ppid] : tree) {
            if (members.count(ppid) && !members.count(pid))
                grew = members.insert(pid).second;
        }
    }
    long total = 0;
    for (long pid : members)
        total += rss_kib(pid);
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_render_probe SETTLE_MS PROGRAM [ARG...]\n");
        return 2;
    }
    int settle_ms = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_render_probe: no display\n");
        return 1;
    }
    // Windows come and go while the tree is walked; a vanished one is no error.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The clock starts before fork, so the measured time includes the program's own start-up.
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        // The child leads a new process group, so the final kill reaches it and every descendant
        // that stays in that group.
        setpgid(0, 0);
        execvp(argv[2], argv + 2);
        std::perror("exec");
        _exit(127);
    }
    Window window = 0;
    long first_render_ms = -1;
    // Polls for at most 30 seconds. It looks for the program's window every 10 ms until one is
    // found, then checks that window for painted text every 5 ms.
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "first_render_probe: the program ended early\n");
            return 1;
        }
        if (!window)
            window = find_window(display, DefaultRootWindow(display), child);
        if (window && shows_dark_pixels(display, window)) {
            first_render_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(window ? 5 : 10));
    }
    long rss = -1;
    if (first_render_ms >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
        rss = tree_rss_kib(child);
    }
    // A negative pid sends the signal to the whole process group the child created.
    kill(-child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (first_render_ms < 0) {
        std::fprintf(stderr, "first_render_probe: no render within 30 s\n");
        return 1;
    }
    std::printf("{\"first_render_ms\": %ld, \"rss_kib\": %ld}\n", first_render_ms, rss);
    return 0;
}
