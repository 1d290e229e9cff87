#pragma once

#include <string>

#include <sys/types.h>

namespace quenlow::test {

// The local HTTPS servers of tests/fixtures/https_server.mjs, started once
// per test program with a throw-away certificate authority (made by
// tests/fixtures/make_test_ca.sh) and stopped when the program ends.
class HttpsFixture {
public:
    static const HttpsFixture& shared();
    ~HttpsFixture();

    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

    std::string cert_dir;
    std::string ca_file;
    int port = 0;       // trusted
    int other = 0;      // trusted, another origin
    int untrusted = 0;  // certificate signed by nobody we trust
    int silent = 0;     // accepts and never answers
    int plain = 0;      // plain http
    int proxy = 0;      // an HTTP CONNECT proxy that logs its targets

private:
    HttpsFixture();
    pid_t m_pid = -1;
    int m_stdin = -1;
};

// The folder of tests/fixtures in the source tree.
std::string fixtures_dir();

}  // namespace quenlow::test
