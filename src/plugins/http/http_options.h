#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace quenlow::plugins::http {

struct HttpOptions {
    // Limit for reaching the server, TLS handshake included.
    std::chrono::milliseconds connect_timeout{30'000};
    // A connected transfer that receives and sends nothing for this long
    // ends with an error. Time spent paused because the page has not read
    // yet does not count.
    std::chrono::milliseconds stall_timeout{60'000};
    // A request or body that the page has not touched for this long, while
    // no command of the page waits on it, is freed (the page went away).
    std::chrono::milliseconds idle_timeout{120'000};
    // The transfer pauses when this many body bytes wait for the page, and
    // resumes when the page has read half of them.
    std::size_t buffer_limit = 4U << 20;
    // The most body bytes one `fetch_read_body` answer carries.
    std::size_t chunk_limit = 1U << 20;
    int max_redirects = 20;
    // Extra trust anchors, as OpenSSL's SSL_CERT_FILE and SSL_CERT_DIR name
    // them; empty means curl's own default store (the system's).
    std::string ca_file;
    std::string ca_dir;

    // The defaults, with the trust anchors taken from SSL_CERT_FILE and
    // SSL_CERT_DIR when those are set.
    static HttpOptions from_environment();
};

}  // namespace quenlow::plugins::http
