/*
 * Starts one node HTTPS server process for the whole test program and reads the ports it listens
 * on, after a shell script writes a fresh certificate authority into a new /tmp folder. The
 * constructor joins two pipes to the child. The server prints one JSON line of ports on its
 * standard output, and the parent keeps the write end of the server's standard input open for as
 * long as the fixture lives. shared builds the fixture on first use. The destructor closes that
 * input, waits for the child and deletes the certificate folder.
 */
#include "plugins/http/https_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quenlow::test {

std::string fixtures_dir()
{
    // Built from this source file's compile-time path, so the tests must run where that source
    // tree is present.
    return (std::filesystem::path(__FILE__).parent_path() / "../../fixtures").lexically_normal().string();
}

const HttpsFixture& HttpsFixture::shared()
{
    static HttpsFixture fixture;
    return fixture;
}

HttpsFixture::HttpsFixture()
{
    char pattern[] = "/tmp/quenlow-https-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot make a folder for the test certificates");
    cert_dir = pattern;
    ca_file = cert_dir + "/ca.pem";
    // The folder is single-quoted for the shell. The mkdtemp name has no quote characters, so the
    // quoting holds.
    std::string make = fixtures_dir() + "/make_test_ca.sh '" + cert_dir + "'";
    if (std::system(make.c_str()) != 0)
        throw std::runtime_error("make_test_ca.sh failed");

    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    // The child must not keep the parent's ends. Otherwise the child's own copy of the stdin write
    // end would keep that pipe open, and the server would never see end of input.
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    std::string script = fixtures_dir() + "/https_server.mjs";
    char* argv[] = {const_cast<char*>("node"), script.data(), cert_dir.data(), nullptr};
    int spawned = posix_spawnp(&m_pid, "node", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends so that read returns 0 if node exits without printing a
    // line.
    close(to_child[0]);
    close(from_child[1]);
    if (spawned != 0)
        throw std::runtime_error("cannot start node");
    m_stdin = to_child[1];

    std::string line;
    char c = 0;
    // Reads one byte at a time up to the first newline. If the server dies first, line stays empty
    // and the JSON parse throws.
    while (read(from_child[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    close(from_child[0]);
    auto ports = nlohmann::json::parse(line);
    port = ports["port"];
    other = ports["other"];
    untrusted = ports["untrusted"];
    silent = ports["silent"];
    plain = ports["plain"];
    proxy = ports["proxy"];
}

HttpsFixture::~HttpsFixture()
{
    // Closing its standard input ends the server.
    if (m_stdin >= 0)
        close(m_stdin);
    // Blocks until the server exits after seeing end of input on its stdin.
    if (m_pid > 0)
        waitpid(m_pid, nullptr, 0);
    std::filesystem::remove_all(cert_dir);
}

}  // namespace quenlow::test
