/*
 * Builds the curl handle for one hop of a Transfer and collects that hop's response into the
 * transfer's fields. prepare_hop creates the easy handle, builds the request header lines and sets
 * every option through CurlOptions, pointing all callbacks at the Transfer itself. While the hop
 * runs, on_header parses the status and header lines and calls the context's on_head when the head
 * ends. on_body appends to the buffer or pauses when too much is waiting, and on_progress and
 * on_connected move last_progress forward for the stall check. take hands unread bytes to the
 * page, and reset_hop clears the per-hop state so the Transfer can be prepared again.
 */
#include "plugins/http/transfer.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quenlow::plugins::http {

namespace {

// Header bytes are ISO-8859-1 on the wire; the page receives them as text.
std::string latin1_to_utf8(std::string_view bytes)
{
    std::string text;
    // Each input byte yields one or two output bytes, so the input size is a lower bound.
    text.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else {
            // Two-byte UTF-8 form: 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9, so é becomes C3
            // A9.
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

std::string_view trim(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "HTTP/1.1 200 OK" (or "HTTP/2 200") starts a new response head.
void read_status_line(Transfer& transfer, std::string_view line)
{
    // Each head, including an interim one before the final answer, starts with a status line;
    // clearing here keeps only the fields of the last head.
    transfer.response_headers.clear();
    transfer.status = 0;
    transfer.status_text.clear();
    auto space = line.find(' ');
    if (space == std::string_view::npos)
        return;
    std::string_view rest = line.substr(space + 1);
    std::size_t digits = 0;
    // Only the leading digits are read: "HTTP/1.1 404 Not Found" gives status 404 and text "Not
    // Found"; a line with no space keeps status 0 and empty text.
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        transfer.status = transfer.status * 10 + (rest[digits++] - '0');
    transfer.status_text = latin1_to_utf8(trim(rest.substr(digits)));
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.last_progress = Clock::now();
    std::string_view raw(data, length);
    std::string_view line = trim(raw);
    // The untrimmed line is tested because a status line starts at column 0; curl passes each
    // header line separately and closes the head with a blank one.
    if (raw.starts_with("HTTP/")) {
        read_status_line(transfer, line);
    } else if (line.empty()) {
        // Returning 0, fewer bytes than curl gave, makes curl abort the hop; on_head returns false
        // once a redirect or refusal is recorded.
        if (!transfer.context->on_head(transfer.context->owner, transfer))
            return 0;
    } else if ((raw.front() == ' ' || raw.front() == '\t') && !transfer.response_headers.empty()) {
        transfer.response_headers.back().second += " " + latin1_to_utf8(line);
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        transfer.response_headers.emplace_back(latin1_to_utf8(trim(line.substr(0, colon))),
                                               latin1_to_utf8(trim(line.substr(colon + 1))));
    }
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    // Checked before anything is counted: bytes refused with a pause are not consumed, and curl
    // delivers them again after the transfer resumes.
    if (transfer.buffered() >= transfer.context->options->buffer_limit) {
        transfer.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    const size_t length = size * count;
    // Counted before the check, so a body of exactly max_body passes; with max_body 10, chunks of
    // 6 and then 5 reach 11 and end the hop.
    transfer.body_received += length;
    // A body past the page's bound stops at once; what came of it is dropped.
    if (transfer.spec.max_body && transfer.body_received > *transfer.spec.max_body) {
        transfer.body_too_large = true;
        transfer.buffer.clear();
        transfer.read_offset = 0;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.buffer.append(data, length);
    transfer.last_progress = Clock::now();
    transfer.context->on_body(transfer.context->owner, transfer);
    return length;
}

int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto& transfer = *static_cast<Transfer*>(user);
    // curl calls this even when nothing moves; only a change in either byte count counts as
    // progress, so an idle connection still reaches the stall limit.
    if (down != transfer.last_down || up != transfer.last_up) {
        transfer.last_down = down;
        transfer.last_up = up;
        transfer.last_progress = Clock::now();
    }
    return 0;
}

// Runs once the connection (new or reused) is ready and the request is about
// to go out; from here on the stall limit applies instead of the connect one.
int on_connected(void* user, char*, char*, int, int)
{
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.connected = true;
    transfer.last_progress = Clock::now();
    return CURL_PREREQFUNC_OK;
}

bridge::Result<void> build_header_lines(Transfer& transfer)
{
    HeaderList lines;
    std::vector<std::string> texts;
    for (const auto& [name, value] : transfer.spec.headers) {
        std::string line = name;
        // An empty value is written as "Name;", which is curl's form for sending a header empty;
        // "Name:" with nothing after would remove it.
        line += value.empty() ? ";" : ": ";
        line += value;
        texts.push_back(std::move(line));
    }
    // curl would add a form content type to a body and ask for 100-continue
    // on a large one; the page's fetch sends neither unless asked to.
    if (transfer.spec.has_body && !find_header(transfer.spec.headers, "Content-Type"))
        texts.emplace_back("Content-Type:");
    // "Name:" with no value removes curl's own header of that name.
    if (!find_header(transfer.spec.headers, "Expect"))
        texts.emplace_back("Expect:");
    for (const auto& text : texts) {
        // head_lines is replaced only after every append succeeded, so a failure leaves it as it
        // was.
        if (!append_header(lines, text.c_str()))
            return bridge::Error{"out of memory for request headers"};
    }
    // The list is kept on the transfer because CURLOPT_HTTPHEADER only points at it, and the
    // handle uses it for as long as the hop runs.
    transfer.head_lines = std::move(lines);
    return {};
}

// Sets options on one handle and keeps the first one curl refuses: a request
// must fail rather than run without an option it relies on (the https-only
// limit, the error buffer, its callbacks).
class CurlOptions {
public:
    explicit CurlOptions(CURL* easy) : m_easy(easy) {}

    template <typename Value>
    void operator()(CURLoption option, Value value)
    {
        // Once one option fails, later ones are skipped, so result() reports the first refusal and
        // not the last.
        if (m_failure != CURLE_OK)
            return;
        m_failure = curl_easy_setopt(m_easy, option, value);
    }

    bridge::Result<void> result() const
    {
        if (m_failure == CURLE_OK)
            return {};
        return bridge::Error{std::string("cannot set up the transfer: ") + curl_easy_strerror(m_failure)};
    }

private:
    CURL* m_easy;
    CURLcode m_failure = CURLE_OK;
};

void set_method_and_body(CurlOptions& setopt, const FetchSpec& spec)
{
    // A non-null pointer even for an empty body, so that curl takes the body from POSTFIELDS
    // rather than from a read callback.
    static const char empty_body[] = "";
    const std::string& method = spec.method;
    if (method == "HEAD") {
        setopt(CURLOPT_NOBODY, 1L);
    } else if (spec.has_body || method == "POST" || method == "PUT" || method == "PATCH") {
        // An explicit size keeps curl from measuring the data with strlen, so zero bytes inside a
        // binary body are sent as well.
        setopt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body.size()));
        setopt(CURLOPT_POSTFIELDS, spec.body.empty() ? empty_body : reinterpret_cast<const char*>(spec.body.data()));
        // Methods other than POST keep the body handling above but send their own verb, such as
        // PUT or PATCH.
        if (method != "POST")
            setopt(CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET") {
        setopt(CURLOPT_HTTPGET, 1L);
    } else {
        // Any other method without a body, such as DELETE, is sent as written and carries no body.
        setopt(CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

}  // namespace

bridge::Bytes Transfer::take(std::size_t most)
{
    // Trace: a 10-byte buffer with read_offset 2 and take(3) copies bytes 2 to 4 and moves
    // read_offset to 5; since 5 >= 10/2, the read bytes are erased and read_offset returns to 0.
    const std::size_t count = std::min(most, buffered());
    bridge::Bytes chunk;
    chunk.reserve(count + 1);  // room for the flag byte the reply appends
    chunk.assign(buffer.begin() + static_cast<std::ptrdiff_t>(read_offset),
                 buffer.begin() + static_cast<std::ptrdiff_t>(read_offset + count));
    read_offset += count;
    // Compacting once half the buffer has been read keeps already-read bytes from piling up,
    // without shifting the buffer on every small read.
    if (read_offset == buffer.size()) {
        buffer.clear();
        read_offset = 0;
    } else if (read_offset >= buffer.size() / 2) {
        buffer.erase(0, read_offset);
        read_offset = 0;
    }
    return chunk;
}

void Transfer::reset_hop()
{
    // The old handle is released first; error_text is the array it wrote into, so it is cleared
    // after the handle is gone.
    easy.reset();
    head_lines.reset();
    error_text[0] = '\0';
    connected = false;
    paused = false;
    last_down = last_up = 0;
    body_received = 0;
    status = 0;
    status_text.clear();
    response_headers.clear();
    redirect_to.reset();
    refusal.reset();
}

bridge::Result<void> prepare_hop(Transfer& transfer, const std::string& proxy)
{
    const HttpOptions& options = *transfer.context->options;
    transfer.easy.reset(curl_easy_init());
    CURL* easy = transfer.easy.get();
    if (!easy)
        return bridge::Error{"cannot create a transfer"};
    if (auto built = build_header_lines(transfer); !built)
        return built;

    CurlOptions setopt(easy);
    setopt(CURLOPT_URL, transfer.spec.url.c_str());
    // Restricts the handle to https, so a URL with any other scheme fails instead of being sent.
    setopt(CURLOPT_PROTOCOLS_STR, "https");
    setopt(CURLOPT_FOLLOWLOCATION, 0L);  // each hop is checked by the client
    // Keeps curl from using signals for its timeouts, which a threaded process needs.
    setopt(CURLOPT_NOSIGNAL, 1L);
    setopt(CURLOPT_ERRORBUFFER, transfer.error_text);
    setopt(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
    // Stores the Transfer on the handle, so code that holds only the handle can recover it through
    // CURLINFO_PRIVATE.
    setopt(CURLOPT_PRIVATE, &transfer);
    setopt(CURLOPT_HEADERFUNCTION, on_header);
    setopt(CURLOPT_HEADERDATA, &transfer);
    setopt(CURLOPT_WRITEFUNCTION, on_body);
    setopt(CURLOPT_WRITEDATA, &transfer);
    // The progress callback runs only with NOPROGRESS off, and on_progress feeds the stall clock.
    setopt(CURLOPT_NOPROGRESS, 0L);
    setopt(CURLOPT_XFERINFOFUNCTION, on_progress);
    setopt(CURLOPT_XFERINFODATA, &transfer);
    setopt(CURLOPT_PREREQFUNCTION, on_connected);
    setopt(CURLOPT_PREREQDATA, &transfer);
    // Every transfer goes through the client's share handle, so all hops see the same cookies.
    setopt(CURLOPT_SHARE, transfer.context->share);
    setopt(CURLOPT_COOKIEFILE, "");  // cookies in memory only
    // The proxy was chosen by the desktop's settings; curl must not apply
    // its own environment rules on top.
    setopt(CURLOPT_PROXY, proxy.c_str());
    setopt(CURLOPT_NOPROXY, "");
    // Keeps the proxy's CONNECT reply out of on_header, so only the server's head is parsed.
    setopt(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!options.ca_file.empty())
        setopt(CURLOPT_CAINFO, options.ca_file.c_str());
    if (!options.ca_dir.empty())
        setopt(CURLOPT_CAPATH, options.ca_dir.c_str());
    set_method_and_body(setopt, transfer.spec);
    setopt(CURLOPT_HTTPHEADER, transfer.head_lines.get());
    return setopt.result();
}

}  // namespace quenlow::plugins::http
