#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "bridge/message.h"
#include "plugins/http/curl_handles.h"
#include "plugins/http/fetch_spec.h"
#include "plugins/http/http_options.h"

namespace quenlow::plugins::http {

using Clock = std::chrono::steady_clock;

// What one transfer waits for next.
enum class Phase {
    created,    // made by `fetch`, not sent yet
    sending,    // `fetch_send` waits for the response head
    streaming,  // the head was answered; the body flows into the buffer
};

// One request and its response, from `fetch` until the page has read the end
// of the body or cancelled it. Owned and touched only by the client's loop
// thread; curl's callbacks run there too.
struct HopContext;

struct Transfer {
    const HopContext* context = nullptr;
    std::uint64_t request_id = 0;
    std::uint64_t response_id = 0;
    FetchSpec spec;  // the current hop: redirects change url, method and body
    Phase phase = Phase::created;
    bridge::Reply send_reply;
    std::deque<bridge::Reply> reads;
    Clock::time_point last_touch = Clock::now();

    EasyHandle easy;
    HeaderList head_lines;
    char error_text[CURL_ERROR_SIZE] = {};
    bool in_multi = false;
    bool connected = false;
    bool paused = false;
    Clock::time_point last_progress = Clock::now();
    curl_off_t last_down = 0;
    curl_off_t last_up = 0;

    // The response head of the current hop.
    long status = 0;
    std::string status_text;
    std::vector<HeaderPair> response_headers;
    int redirects = 0;
    std::optional<std::string> redirect_to;
    std::optional<bridge::Error> refusal;

    // Body bytes not yet read by the page start at read_offset.
    std::string buffer;
    std::uint64_t body_received = 0;  // of the current hop
    bool body_too_large = false;
    std::size_t read_offset = 0;
    bool body_ended = false;
    std::optional<std::string> body_error;

    std::size_t buffered() const { return buffer.size() - read_offset; }
    // Up to `most` unread bytes, with room for one more (the flag byte).
    bridge::Bytes take(std::size_t most);
    void reset_hop();
};

// What the curl callbacks of every hop share: the client that owns the
// transfers, its options and its cookie jar.
struct HopContext {
    void* owner = nullptr;
    // At the end of every response head; returns false to stop the hop (a
    // redirect or a refusal was recorded on the transfer).
    bool (*on_head)(void* owner, Transfer& transfer) = nullptr;
    // After body bytes were added to the buffer.
    void (*on_body)(void* owner, Transfer& transfer) = nullptr;
    const HttpOptions* options = nullptr;
    CURLSH* share = nullptr;
};

// Creates and configures the curl handle for the transfer's current hop.
// Fails when curl refuses an option.
bridge::Result<void> prepare_hop(Transfer& transfer, const std::string& proxy);

}  // namespace quenlow::plugins::http
