/*
 * Runs the quenlow-bridge server as a child process for the secret tests. For tests that need a
 * session bus, it also runs a private dbus-daemon with a gnome-keyring-daemon on it. run_bridge
 * writes every request to a file, feeds it as standard input and waits for the exit. BridgeSession
 * instead keeps a pipe to standard input open, so a test can send requests one at a time and poll
 * answers.jsonl with wait_for before finish closes the pipe. Every child is started through spawn
 * with an environment from environment_with. TempFolder gives each test a fresh folder that is
 * removed on destruction.
 */
#include "plugins/secret/bridge_process.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quenlow::test {

namespace {

// Copies this process's environment into a sorted map and removes the display and session-bus
// variables, so a child reaches only a bus the test names. It then applies changes, where an empty
// value removes the variable instead of setting it to empty.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> vars;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        auto eq = text.find('=');
        if (eq != std::string::npos)
            vars[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        vars.erase(name);
    for (const auto& [name, value] : changes) {
        if (value.empty())
            vars.erase(name);
        else
            vars[name] = value;
    }
    std::vector<std::string> list;
    for (const auto& [name, value] : vars)
        list.push_back(name + "=" + value);
    return list;
}

// Looks up args[0] on PATH and redirects stdout and stderr to files, which are truncated and
// created with mode 0600. With stdin_pipe set, stdin is the read end of a new pipe and the write
// end is handed back through stdin_pipe. Otherwise stdin is in_file, opened read-only.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& in_file,
            const std::string& out_file, const std::string& err_file, int* stdin_pipe = nullptr)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe_fds[2] = {-1, -1};
    if (stdin_pipe) {
        if (pipe(pipe_fds) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
        // The child drops the write end so that it sees end of input once the parent closes its
        // copy.
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, in_file.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The pointers borrow from args and env, which outlive the spawn call. const_cast is needed
    // only because posix_spawnp takes char*.
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& var : env)
        envp.push_back(const_cast<char*>(var.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (stdin_pipe) {
        close(pipe_fds[0]);
        *stdin_pipe = pipe_fds[1];
    }
    if (failed != 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path bridge_server_path()
{
    // The server is the sibling of the test binary's folder. For /build/tests/secret_test the path
    // is /build/quenlow-bridge.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "quenlow-bridge";
}

// The answers written to `file` so far, by request id; a line still being
// written is left for the next look.
std::map<int, nlohmann::json> answers_in(const std::filesystem::path& file)
{
    std::map<int, nlohmann::json> answers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // getline sets eof when the final line lacks its newline, so a line the server is still
        // writing is skipped. Complete lines must be JSON with an integer id, and a repeated id
        // keeps the later answer.
        if (in.eof())
            break;
        auto answer = nlohmann::json::parse(line);
        answers[answer["id"].get<int>()] = answer;
    }
    return answers;
}

// Waits for the server started in `home` to end; collects what it wrote.
BridgeRun ended_run(pid_t pid, const std::filesystem::path& home)
{
    int status = 0;
    waitpid(pid, &status, 0);
    BridgeRun run;
    // A child ended by a signal has no exit status and reports -1.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = read_file(home / "stderr.txt");
    run.answers = answers_in(home / "answers.jsonl");
    return run;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    // Waiting after SIGTERM reaps the child so no zombie is left.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

BridgeRun run_bridge(const std::filesystem::path& home, const std::vector<nlohmann::json>& requests,
                     const std::map<std::string, std::string>& env)
{
    std::filesystem::create_directories(home);
    const auto input = home / "requests.jsonl";
    const auto output = home / "answers.jsonl";
    const auto errors = home / "stderr.txt";
    {
        // A request given as a JSON string is written verbatim, which lets a test send malformed
        // lines. The inner scope closes the file before the server reads it.
        std::ofstream in(input);
        for (const auto& request : requests)
            in << (request.is_string() ? request.get<std::string>() : request.dump()) << '\n';
    }
    pid_t pid = spawn({bridge_server_path().string(), "--home", home.string()}, environment_with(env), input.string(),
                      output.string(), errors.string());
    return ended_run(pid, home);
}

BridgeSession::BridgeSession(const std::filesystem::path& home, const std::map<std::string, std::string>& env)
    : m_home(home)
{
    std::filesystem::create_directories(home);
    m_pid = spawn({bridge_server_path().string(), "--home", home.string()}, environment_with(env), "",
                  (home / "answers.jsonl").string(), (home / "stderr.txt").string(), &m_input);
}

BridgeSession::~BridgeSession()
{
    if (m_input >= 0)
        close(m_input);
    stop(m_pid);
}

void BridgeSession::send(const nlohmann::json& request)
{
    const std::string line = request.dump() + '\n';
    // A short write counts as a failure and throws.
    if (write(m_input, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("cannot send a request to the bridge server");
}

std::map<int, nlohmann::json> BridgeSession::answers() const
{
    return answers_in(m_home / "answers.jsonl");
}

bool BridgeSession::wait_for(int id, std::chrono::milliseconds limit) const
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // Rereads the whole answers file every 10 ms, and gives up only after the limit has passed.
    while (!answers().contains(id)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

BridgeRun BridgeSession::finish()
{
    // Closing the input gives the server end of input. The cleared fields keep the destructor from
    // closing the pipe twice or signalling the reaped process.
    close(m_input);
    m_input = -1;
    return ended_run(std::exchange(m_pid, -1), m_home);
}

PrivateBus::PrivateBus(const std::filesystem::path& folder, Keyring keyring) : m_folder(folder)
{
    const auto sockets = folder / "bus";
    std::filesystem::create_directories(sockets);
    std::filesystem::create_directories(folder / "keyring-data");
    // The socket folder is made private to the owner before the daemon listens in it.
    std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
    // No <servicedir>: nothing is started on demand, so only what this
    // class starts can answer.
    {
        std::ofstream config(folder / "bus.conf");
        // The policy lets any client send, own any name and eavesdrop.
        config << "<busconfig><type>session</type><listen>unix:dir=" << sockets.string() << "</listen>"
               << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    }
    const auto address_file = folder / "address";
    // --print-address=1 writes the address to stdout, which is address_file. The loop polls up to
    // 200 times every 10 ms, about 2 s, for a complete line.
    m_bus = spawn({"dbus-daemon", "--config-file=" + (folder / "bus.conf").string(), "--nofork", "--print-address=1"},
                  environment_with({}), "/dev/null", address_file.string(), (folder / "bus.err").string());
    for (int i = 0; i < 200 && m_address.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = read_file(address_file);
        if (auto end = text.find('\n'); end != std::string::npos)
            m_address = text.substr(0, end);
    }
    if (m_address.empty())
        throw std::runtime_error("the private bus did not start");
    if (keyring == Keyring::none)
        return;

    // For a locked keyring, the first daemon runs with --unlock and is stopped. The code then
    // waits until the secrets name has no owner, so the next daemon starts from the keyring left
    // on disk.
    if (keyring == Keyring::locked) {
        // The login keyring is made (and unlocked) by a first daemon; the
        // second finds it on disk, locked.
        start_keyring(true);
        stop(m_keyring);
        m_keyring = -1;
        wait_for_keyring(false);
    }
    start_keyring(keyring == Keyring::unlocked);
}

void PrivateBus::start_keyring(bool unlock)
{
    const auto sockets = m_folder / "bus";
    std::vector<std::string> args = {"gnome-keyring-daemon", "--foreground", "--components=secrets",
                                      "--control-directory=" + sockets.string()};
    if (unlock)
        args.push_back("--unlock");
    int password = -1;
    // The password travels over the stdin pipe. Closing it after the write ends that input, and
    // without unlock the pipe is closed empty.
    m_keyring = spawn(args,
                      environment_with({{"DBUS_SESSION_BUS_ADDRESS", m_address},
                                        {"XDG_DATA_HOME", (m_folder / "keyring-data").string()},
                                        {"XDG_RUNTIME_DIR", sockets.string()}}),
                      "", (m_folder / "keyring.out").string(), (m_folder / "keyring.err").string(), &password);
    if (unlock) {
        // sizeof counts the terminating zero, so 1 is subtracted.
        const char text[] = "throw-away test password";
        if (write(password, text, sizeof text - 1) < 0)
            throw std::runtime_error("cannot unlock the test keyring");
    }
    close(password);
    wait_for_keyring(true);
}

void PrivateBus::wait_for_keyring(bool present) const
{
    for (int i = 0; i < 200; ++i) {
        // Asks the private bus whether org.freedesktop.secrets has an owner. Any output containing
        // "true" counts as owned. With 200 tries 20 ms apart, this waits about 4 s.
        const bool owned = run("gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                               "--method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null")
                               .find("true") != std::string::npos;
        if (owned == present)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the test keyring did not start or stop");
}

PrivateBus::~PrivateBus()
{
    stop(m_keyring);
    stop(m_bus);
}

std::string PrivateBus::run(const std::string& command) const
{
    // gdbus is pointed at the private bus, with the address single-quoted for the shell, and
    // DISPLAY removed.
    std::string line = "env -u DISPLAY DBUS_SESSION_BUS_ADDRESS='" + m_address + "' " + command;
    // If popen fails the pointer is null, the loop does not run and the output is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
    std::string output;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

TempFolder::TempFolder()
{
    char pattern[] = "/tmp/quenlow-secret-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot make a temporary folder");
    // Made canonical so that paths built from it match their resolved form.
    m_path = std::filesystem::canonical(pattern);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing on a cleanup failure.
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace quenlow::test
