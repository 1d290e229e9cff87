/*
 * Drives the HTTP plugin through an HttpSession against a local HTTPS test server and checks what
 * each command answers. A request is first made with fetch, which returns a request id.
 * fetch_send, or the session's send shortcut, answers with the response head, whose rid names the
 * response. fetch_read_body then hands out the body in pieces, each ending in a flag byte where 1
 * marks the end, and fetch_cancel or fetch_cancel_body end a request or a response early. Every
 * test builds its own session from options(), and several finish by polling live_transfers until
 * the plugin has let go of every transfer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "plugins/http/http_session.h"
#include "plugins/http/https_fixture.h"

using namespace quenlow;
using bridge::Bytes;
using bridge::Json;
using bridge::Outcome;
using plugins::http::HttpOptions;
using test::HttpSession;
using test::HttpsFixture;
using namespace std::chrono_literals;

namespace {

// The tests reach the server's URLs, ports and authority file only through this accessor.
const HttpsFixture& server() { return HttpsFixture::shared(); }

// The test authority is trusted the way the program is told to trust one:
// through SSL_CERT_FILE.
HttpOptions options()
{
    // The third argument 1 overwrites any value already set, so the session always trusts the
    // fixture's authority file. from_environment runs afterwards so it sees the new value.
    setenv("SSL_CERT_FILE", server().ca_file.c_str(), 1);
    return HttpOptions::from_environment();
}

// Copies the bytes one for one, so embedded zero bytes survive in the string.
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Reads the whole body named by the head's rid and parses it as JSON. A read error is recorded as
// a non-fatal failure, and parsing still runs on whatever data came back.
Json echo_of(HttpSession& session, const Outcome& head)
{
    auto body = session.read_all(head.value["rid"]);
    EXPECT_FALSE(body.error) << *body.error;
    return Json::parse(text_of(body.data));
}

// The head's headers are a list of [name, value] pairs, not a map, so repeats stay visible. Names
// compare without regard to case, and the first matching pair wins.
std::string header(const Json& head, const std::string& name)
{
    for (const auto& pair : head["headers"]) {
        std::string key = pair[0];
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return pair[1];
    }
    // A marker rather than an empty string, so a header sent with an empty value is told apart
    // from one that is missing.
    return "(absent)";
}

// Standard base64 with padding, used to match the echo endpoint's report of a request body.
std::string base64(const std::string& text)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Takes whole groups of three bytes, each becoming four characters of six bits each. For the
    // 14-byte payload below that is four groups, 12 bytes and 16 characters, leaving 2 bytes for
    // the tail.
    for (; i + 2 < text.size(); i += 3) {
        // The casts to unsigned char keep bytes such as 0xff from being sign-extended into the
        // high bits.
        unsigned v = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8) |
                     static_cast<unsigned char>(text[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out.push_back(alphabet[(v >> shift) & 63]);
    }
    // One leftover byte gives two characters and two '=', two leftover bytes give three characters
    // and one '='.
    if (i + 1 == text.size()) {
        unsigned v = static_cast<unsigned char>(text[i]) << 16;
        out += {alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == text.size()) {
        unsigned v = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8);
        out += {alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// /proc/self/statm lists sizes in pages, total program size first and resident set second. The
// resident count times the page size gives bytes.
std::size_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // If the file cannot be read, both counts stay 0 and the result is 0.
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

template <typename Condition>
bool eventually(Condition condition)
{
    // Polls every 10 ms for up to 200 tries, about two seconds. The final check lets a condition
    // that turns true during the last sleep still count.
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

}  // namespace

TEST(HttpPlugin, get_round_trip_carries_headers_both_ways)
{
    HttpSession session(options());
    const std::string url = server().url("/echo?x=1");
    // The echo endpoint reports the request's headers keyed by lower-case name, which is how they
    // are looked up below.
    Outcome head = session.send("GET", url, Json::array({Json::array({"X-Test", "from the page"}), Json::array({"Accept", "application/json"})}));
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(head.value["status"], 200);
    EXPECT_EQ(head.value["statusText"], "OK");
    EXPECT_EQ(head.value["url"], url);
    EXPECT_EQ(header(head.value, "X-Reply"), "yes");
    EXPECT_EQ(header(head.value, "Content-Type"), "application/json");
    // A repeated header arrives as two pairs, in order.
    int multi = 0;
    // Counts pairs named exactly X-Multi; the repeated header must come back as two separate
    // entries.
    for (const auto& pair : head.value["headers"])
        multi += pair[0] == "X-Multi";
    EXPECT_EQ(multi, 2);
    // The head carries a separate rid for the response body, which read_all uses below.
    EXPECT_NE(head.value["rid"], nullptr);

    Json echo = echo_of(session, head);
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(echo["path"], "/echo?x=1");
    EXPECT_EQ(echo["headers"]["x-test"], "from the page");
    EXPECT_EQ(echo["headers"]["accept"], "application/json");
    EXPECT_EQ(echo["body"], "");
    // Once the body has been read to its end the plugin should drop the transfer, though not
    // necessarily by the time read_all returns, hence the polling.
    EXPECT_TRUE(eventually([&] { return session.live_transfers() == 0; }));
}

TEST(HttpPlugin, status_and_reason_of_an_error_answer_are_reported)
{
    HttpSession session(options());
    // The server takes the status code and reason text from the query. The percent-encoded space
    // must come back decoded in statusText.
    Outcome head = session.send("GET", server().url("/status?code=418&text=Short%20and%20stout"));
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(head.value["status"], 418);
    EXPECT_EQ(head.value["statusText"], "Short and stout");
    auto body = session.read_all(head.value["rid"]);
    EXPECT_FALSE(body.error);
    // An error status is still a successful send: the head is ok and its body is readable, here
    // empty.
    EXPECT_TRUE(body.data.empty());
}

TEST(HttpPlugin, request_body_arrives_whole_in_every_form)
{
    // The explicit length of 14 keeps the zero byte and everything after it. Without it the string
    // would stop at the zero, after 6 bytes.
    const std::string payload = std::string("binary\0\xff\x01 body", 14);
    const Bytes bytes(payload.begin(), payload.end());
    Json numbers = Json::array();
    // Each byte becomes a JSON number, giving the list-of-byte-values form of data.
    for (auto b : bytes)
        numbers.push_back(b);
    struct Case {
        const char* name;
        const char* method;
        Json data;
        Bytes raw;
    };
    // Three forms of body: binary JSON data, a list of numbers, or null data with the bytes passed
    // as the call's raw body. The last case repeats the binary form with PUT.
    const Case cases[] = {
        {"bytes", "POST", Json::binary(bytes), {}},
        {"number list", "POST", numbers, {}},
        {"raw request body", "POST", nullptr, bytes},
        {"bytes with PUT", "PUT", Json::binary(bytes), {}},
    };
    HttpSession session(options());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json config = {{"method", c.method}, {"url", server().url("/echo")},
                       {"headers", Json::array({Json::array({"Content-Type", "application/x-git-upload-pack-request"})})},
                       {"data", c.data}};
        // The third argument is the call's separate raw body, empty for every case but the third.
        Outcome made = session.call("fetch", {{"clientConfig", config}}, c.raw);
        ASSERT_TRUE(made.ok) << made.error;
        Outcome head = session.call("fetch_send", {{"rid", made.value}});
        ASSERT_TRUE(head.ok) << head.error;
        Json echo = echo_of(session, head);
        EXPECT_EQ(echo["method"], c.method);
        // The echo's base64 body must match the whole 14-byte payload, zero byte and 0xff
        // included.
        EXPECT_EQ(echo["body"], base64(payload));
        EXPECT_EQ(echo["headers"]["content-type"], "application/x-git-upload-pack-request");
        // Content-Length must be 14, so nothing was cut at the zero byte or added.
        EXPECT_EQ(echo["headers"]["content-length"], std::to_string(payload.size()));
    }
}

TEST(HttpPlugin, body_without_a_type_gets_no_form_type)
{
    HttpSession session(options());
    // An empty header list with a one-byte body: the plugin must add neither a Content-Type of its
    // own nor an Expect header.
    Outcome head = session.send("POST", server().url("/echo"), Json::array(), Json::binary(Bytes{'a'}));
    ASSERT_TRUE(head.ok) << head.error;
    Json echo = echo_of(session, head);
    EXPECT_FALSE(echo["headers"].contains("content-type"));
    EXPECT_FALSE(echo["headers"].contains("expect"));
}

TEST(HttpPlugin, chunked_body_without_length_is_read_to_its_end)
{
    HttpSession session(options());
    // The second path asks the server for a trailer as well; the body text must be the same either
    // way.
    for (const std::string path : {"/chunked", "/chunked?trailer=1"}) {
        SCOPED_TRACE(path);
        Outcome head = session.send("GET", server().url(path));
        ASSERT_TRUE(head.ok) << head.error;
        // With no Content-Length, the end of the body is known only from the chunked encoding.
        EXPECT_EQ(header(head.value, "Content-Length"), "(absent)");
        EXPECT_EQ(header(head.value, "Transfer-Encoding"), "chunked");
        auto body = session.read_all(head.value["rid"]);
        ASSERT_FALSE(body.error) << *body.error;
        EXPECT_EQ(text_of(body.data), "first part;second part;third part.");
        // The body must take at least two reads to arrive.
        EXPECT_GE(body.reads, 2);
    }
    EXPECT_TRUE(eventually([&] { return session.live_transfers() == 0; }));
}

TEST(HttpPlugin, large_body_streams_in_chunks_with_bounded_memory)
{
    // 200 MB, far more than the memory bound checked at the end.
    const std::size_t size = 200'000'000;
    HttpOptions limits = options();
    HttpSession session(limits);
    // Measured before the request, so growth counts only what the transfer adds.
    const std::size_t before = resident_bytes();
    Outcome head = session.send("GET", server().url("/large?size=" + std::to_string(size)));
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(header(head.value, "Content-Length"), std::to_string(size));

    // Nobody reads for a while: the transfer must pause, not fill memory.
    std::this_thread::sleep_for(300ms);
    // Taken after the idle wait, so anything buffered while nobody read counts toward the peak.
    std::size_t peak = resident_bytes();

    std::size_t total = 0;
    std::size_t reads = 0;
    bool pattern_holds = true;
    for (;;) {
        // Each read returns data followed by one flag byte: 1 marks the end, 0 means more follows.
        Outcome chunk = session.call("fetch_read_body", {{"rid", head.value["rid"]}});
        ASSERT_TRUE(chunk.ok) << chunk.error;
        const auto& bytes = chunk.value.get_binary();
        ASSERT_FALSE(bytes.empty());
        if (bytes.back() == 1)
            break;
        // The data part, the flag excluded, may never exceed the configured chunk_limit.
        ASSERT_LE(bytes.size() - 1, limits.chunk_limit);
        // Samples every 4093rd byte to keep the check cheap. The server's byte at stream offset n
        // is expected to be n mod 251, so offset total plus i must match, which also catches lost
        // or repeated chunks.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 4093)
            pattern_holds = pattern_holds && bytes[i] == (total + i) % 251;
        total += bytes.size() - 1;
        // Resident size is sampled every 16 reads to track the peak while streaming.
        if (++reads % 16 == 0)
            peak = std::max(peak, resident_bytes());
    }
    EXPECT_EQ(total, size);
    EXPECT_TRUE(pattern_holds);
    // With chunks capped at chunk_limit, at least size divided by chunk_limit reads are needed; in
    // integer terms that is reads greater than that quotient minus 1.
    EXPECT_GT(reads, size / limits.chunk_limit - 1);
    // Resident size can shrink between samples; clamping at zero keeps the unsigned subtraction
    // from wrapping.
    const std::size_t growth = peak > before ? peak - before : 0;
    // 48u << 20 is 48 MiB, far below the 200 MB body, so the body cannot have been held whole.
    EXPECT_LT(growth, 48u << 20) << "resident memory grew by " << growth << " bytes";
}

// The update check's manifest and the installer: a response past the bound
// the page gives fails as soon as that shows, without reading the rest.
TEST(HttpPlugin, a_body_past_the_pages_bound_stops_at_once_with_bounded_memory)
{
    // 400 MB; reading it all would be slow and visible in resident memory.
    const std::uint64_t huge = 400'000'000;
    HttpSession session(options());
    // Makes a request with maxBodyBytes set and sends it, returning the head's Outcome so callers
    // can check ok or the error.
    auto send_bounded = [&](const std::string& path, std::uint64_t bound) {
        Outcome made = session.call(
            "fetch", {{"clientConfig", {{"method", "GET"}, {"url", server().url(path)}, {"maxBodyBytes", bound}}}});
        EXPECT_TRUE(made.ok) << made.error;
        return session.call("fetch_send", {{"rid", made.value}});
    };
    const std::size_t before = resident_bytes();

    // Announced: refused with the head, before a byte of the body is read.
    const std::string announced = "/large?size=" + std::to_string(huge);
    // The Content-Length of 400 MB is above the bound of 1000, so fetch_send itself fails.
    Outcome refused = send_bounded(announced, 1000);
    EXPECT_FALSE(refused.ok);
    // The message names the command, the full URL and the bound.
    EXPECT_EQ(refused.error, "plugin:http|fetch_send: the response from " + server().url(announced) +
                                 " is larger than the 1000 bytes allowed");

    // Not announced: the read that passes the bound fails, and what came
    // before it is all the page receives.
    struct Case {
        std::uint64_t bound;
        std::string path;
        std::optional<std::size_t> whole;  // the body when it fits
    };
    // length=no asks the server to leave out Content-Length, so the bound can only be applied
    // while reading. 1001 bytes against 1000 fails by one byte, exactly 1000 fits with or without
    // the length, and the 34-byte chunked body fits 1 MiB.
    const std::vector<Case> cases = {
        {1 << 20, "/large?length=no&size=" + std::to_string(huge), std::nullopt},
        {1000, "/large?length=no&size=1001", std::nullopt},
        {1000, "/large?length=no&size=1000", 1000},
        {1000, "/large?size=1000", 1000},
        {1 << 20, "/chunked", 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " within " + std::to_string(c.bound));
        Outcome head = send_bounded(c.path, c.bound);
        ASSERT_TRUE(head.ok) << head.error;
        auto body = session.read_all(head.value["rid"]);
        // Even failing cases must never hand over more than the bound.
        EXPECT_LE(body.data.size(), c.bound);
        if (c.whole) {
            EXPECT_FALSE(body.error) << *body.error;
            EXPECT_EQ(body.data.size(), *c.whole);
        } else {
            ASSERT_TRUE(body.error);
            EXPECT_EQ(*body.error, "plugin:http|fetch_read_body: the response from " + server().url(c.path) + " is larger than the " +
                                       std::to_string(c.bound) + " bytes allowed");
        }
    }
    // Sampled after every case, including the 400 MB body without a length, to show that body was
    // not read through.
    const std::size_t after = resident_bytes();
    const std::size_t growth = after > before ? after - before : 0;
    EXPECT_LT(growth, 48u << 20) << "resident memory grew by " << growth << " bytes";
    EXPECT_TRUE(eventually([&] { return session.live_transfers() == 0; }));
}

TEST(HttpPlugin, redirect_chain_ending_at_https_reports_the_final_url)
{
    HttpSession session(options());
    // Each redirect status is followed over a chain of three hops.
    for (int code : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(code);
        Outcome head = session.send("GET", server().url("/redirect?n=3&code=" + std::to_string(code)));
        ASSERT_TRUE(head.ok) << head.error;
        EXPECT_EQ(head.value["status"], 200);
        // The reported url is the last hop, /redirect?n=0, not the URL first requested.
        EXPECT_EQ(head.value["url"], server().url("/redirect?n=0"));
        EXPECT_EQ(text_of(session.read_all(head.value["rid"]).data), "arrived");
    }
}

TEST(HttpPlugin, redirect_to_plain_http_is_refused_with_the_scope_text)
{
    HttpSession session(options());
    const std::string target = "http://127.0.0.1:" + std::to_string(server().plain) + "/echo";
    // The expected URL holds the fixture's plain port, so the server is expected to put that port
    // where the query says PLAIN.
    Outcome head = session.send("GET", server().url("/to?code=302&url=http://127.0.0.1:PLAIN/echo"));
    ASSERT_FALSE(head.ok);
    // The scope error carries no plugin:http prefix, both here and when fetch refuses a URL below.
    EXPECT_EQ(head.error, "url not allowed on the configured scope: " + target);
    EXPECT_TRUE(eventually([&] { return session.live_transfers() == 0; }));
}

TEST(HttpPlugin, urls_outside_https_are_refused_before_anything_is_sent)
{
    HttpSession session(options());
    const std::string plain = "http://127.0.0.1:" + std::to_string(server().plain) + "/echo";
    for (const std::string& url : {plain, std::string("ftp://127.0.0.1/file"), std::string("file:///etc/passwd"),
                                  std::string("not a url"), std::string("https://")}) {
        SCOPED_TRACE(url);
        Outcome made = session.call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", url}, {"headers", Json::array()}, {"data", nullptr}}}});
        // fetch itself refuses, so no transfer starts, which the exact zero count below confirms
        // without polling.
        ASSERT_FALSE(made.ok);
        EXPECT_EQ(made.error, "url not allowed on the configured scope: " + url);
    }
    EXPECT_EQ(session.live_transfers(), 0u);
}

TEST(HttpPlugin, an_option_curl_refuses_fails_the_request_instead_of_being_skipped)
{
    HttpSession session(options());
    // Longer than the longest text curl takes for an option.
    const std::string url = server().url("/echo?" + std::string(8'500'000, 'a'));
    Outcome answer = session.send("GET", url, Json::array(), nullptr);
    ASSERT_FALSE(answer.ok);
    // rfind with position 0 returns 0 only when the error starts with the prefix. Just 200
    // characters are printed on failure, since the message may hold the long URL.
    EXPECT_EQ(answer.error.rfind("plugin:http|fetch_send: cannot set up the transfer: ", 0), 0u) << answer.error.substr(0, 200);
    EXPECT_TRUE(eventually([&] { return session.live_transfers() == 0; }));
}

TEST(HttpPlugin, redirect_after_post_follows_the_browser_rules)
{
    HttpSession session(options());
    // A credential header and a Content-Type go with a two-byte body; each case checks which of
    // them survive the redirect.
    const Json auth = Json::array({Json::array({"Authorization", "Basic c2VjcmV0"}), Json::array({"Content-Type", "text/plain"})});
    // A different port on the same host makes a different origin.
    const std::string other = "https://127.0.0.1:" + std::to_string(server().other) + "/echo";
    struct Case {
        const char* name;
        std::string path;
        const char* method;  // the method that reaches /echo
        bool body_kept;
        bool auth_kept;
    };
    const Case cases[] = {
        {"303 turns into GET", "/to?code=303&url=/echo", "GET", false, true},
        {"302 after POST turns into GET", "/to?code=302&url=/echo", "GET", false, true},
        {"307 keeps method and body", "/to?code=307&url=/echo", "POST", true, true},
        {"308 to another origin drops the credentials", "/to?code=308&url=" + other, "POST", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome head = session.send("POST", server().url(c.path), auth, Json::binary(Bytes{'h', 'i'}));
        ASSERT_TRUE(head.ok) << head.error;
        Json echo = echo_of(session, head);
        EXPECT_EQ(echo["method"], c.method);
        // When the body is kept the echo shows the base64 form of the two bytes, otherwise an
        // empty body.
        EXPECT_EQ(echo["body"], c.body_kept ? "aGk=" : "");
        // Content-Type must go exactly when the body goes.
        EXPECT_EQ(echo["headers"].contains("content-type"), c.body_kept);
        EXPECT_EQ(echo["headers"].contains("authorization"), c.auth_kept);
    }
}

TEST(HttpPlugin, cookies_set_by_a_server_are_sent_back)
{
    HttpSession session(options());
    Outcome set = session.send("GET", server().url("/cookie/set"));
    ASSERT_TRUE(set.ok) << set.error;
    // Drains the cookie response's body; the next request must then carry the cookie back.
    session.read_all(set.value["rid"]);
    Outcome head = session.send("GET", server().url("/echo"));
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(echo_of(session, head)["headers"]["cookie"], "jar=kept");
}

TEST(HttpPlugin, cancel_in_the_middle_of_a_body_stops_and_frees_it)
{
    HttpSession session(options());
    Outcome made = session.call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server().url("/large?size=100000000")}, {"headers", Json::array()}, {"data", nullptr}}}});
    ASSERT_TRUE(made.ok);
    Outcome head = session.call("fetch_send", {{"rid", made.value}});
    ASSERT_TRUE(head.ok) << head.error;
    const Json response = head.value["rid"];
    // The response rid differs from the request id, so the two can be cancelled separately.
    EXPECT_NE(response, made.value);
    Outcome first = session.call("fetch_read_body", {{"rid", response}});
    ASSERT_TRUE(first.ok) << first.error;
    // A flag of 0 shows the 100 MB body was still mid-stream when cancelled.
    EXPECT_EQ(first.value.get_binary().back(), 0);

    EXPECT_TRUE(session.call("fetch_cancel_body", {{"rid", response}}).ok);
    // No polling here: the transfer must be freed by the time the cancel returns.
    EXPECT_EQ(session.live_transfers(), 0u);
    Outcome after = session.call("fetch_read_body", {{"rid", response}});
    EXPECT_FALSE(after.ok);
    // The updater cancels both ids; the second is a no-op, not an error.
    EXPECT_TRUE(session.call("fetch_cancel", {{"rid", made.value}}).ok);
}

TEST(HttpPlugin, cancel_while_waiting_for_the_head_answers_the_send)
{
    HttpSession session(options());
    Outcome made = session.call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server().url("/stall-head")}, {"headers", Json::array()}, {"data", nullptr}}}});
    ASSERT_TRUE(made.ok);
    // start returns a future, so the send stays pending while the cancel is issued on the same
    // session.
    auto pending = session.start("fetch_send", {{"rid", made.value}});
    // Gives the send time to reach its wait for the head.
    std::this_thread::sleep_for(100ms);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(session.call("fetch_cancel", {{"rid", made.value}}).ok);
    ASSERT_EQ(pending.wait_for(2s), std::future_status::ready);
    Outcome sent = pending.get();
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.error, "plugin:http|fetch_send: request cancelled");
    // The cancelled send must answer within a second of the cancel.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(session.live_transfers(), 0u);
}

TEST(HttpPlugin, stalls_and_slow_connections_end_with_clear_errors)
{
    HttpOptions limits = options();
    // Both timeouts are 300 ms so each failure shows quickly, and that number appears in the
    // messages.
    limits.stall_timeout = 300ms;
    limits.connect_timeout = 300ms;
    HttpSession session(limits);

    Outcome head = session.send("GET", server().url("/stall-head"));
    ASSERT_FALSE(head.ok);
    EXPECT_EQ(head.error, "plugin:http|fetch_send: the transfer from " + server().url("/stall-head") + " stalled: no data for 300 ms");

    head = session.send("GET", server().url("/stall-body"));
    ASSERT_TRUE(head.ok) << head.error;
    auto body = session.read_all(head.value["rid"]);
    // The 100 bytes that came before the stall are handed over along with the error.
    EXPECT_EQ(body.data.size(), 100u);  // what arrived is kept
    ASSERT_TRUE(body.error);
    EXPECT_EQ(*body.error, "plugin:http|fetch_read_body: the transfer from " + server().url("/stall-body") + " stalled: no data for 300 ms");

    // This port's request is expected to end with the connect timeout message rather than a stall.
    const std::string silent = "https://127.0.0.1:" + std::to_string(server().silent) + "/";
    head = session.send("GET", silent);
    ASSERT_FALSE(head.ok);
    EXPECT_EQ(head.error, "plugin:http|fetch_send: connecting to " + silent + " timed out after 300 ms");
    EXPECT_TRUE(eventually([&] { return session.live_transfers() == 0; }));
}

TEST(HttpPlugin, the_page_going_away_stops_every_transfer_it_left)
{
    HttpSession session(options());
    auto made = [&](const std::string& path) {
        return session.call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server().url(path)},
                                                         {"headers", Json::array()}, {"data", nullptr}}}});
    };
    Outcome waiting = made("/stall-head");
    Outcome unsent = made("/echo");
    ASSERT_TRUE(waiting.ok && unsent.ok);
    auto head = session.start("fetch_send", {{"rid", waiting.value}});
    // Still pending after 200 ms shows the send is really waiting on the stalled head.
    ASSERT_EQ(head.wait_for(200ms), std::future_status::timeout);

    // Must end both the pending send and the request that was never sent.
    session.page_gone();
    ASSERT_EQ(head.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(head.get().error, "plugin:http|fetch_send: request cancelled");
    EXPECT_TRUE(eventually([&] { return session.live_transfers() == 0; }));
}

TEST(HttpPlugin, untrusted_certificate_fails_the_request)
{
    HttpSession session(options());
    const std::string url = "https://127.0.0.1:" + std::to_string(server().untrusted) + "/echo";
    Outcome head = session.send("GET", url);
    ASSERT_FALSE(head.ok);
    // Only the prefix is compared; the text after it comes from the TLS layer.
    EXPECT_TRUE(head.error.starts_with("plugin:http|fetch_send: request to " + url + " failed: SSL certificate problem")) << head.error;
}

TEST(HttpPlugin, requests_nobody_reads_are_freed)
{
    HttpOptions limits = options();
    // An idle limit of one second for requests and responses nobody touches.
    limits.idle_timeout = 1000ms;
    HttpSession session(limits);
    Outcome unsent = session.call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server().url("/echo")}, {"headers", Json::array()}, {"data", nullptr}}}});
    ASSERT_TRUE(unsent.ok);
    Outcome unread = session.send("GET", server().url("/large?size=50000000"));
    ASSERT_TRUE(unread.ok) << unread.error;
    Outcome read_slowly = session.send("GET", server().url("/large?size=50000000"));
    ASSERT_TRUE(read_slowly.ok) << read_slowly.error;

    // A body the page keeps reading outlives the limit many times over.
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(100ms);
        Outcome chunk = session.call("fetch_read_body", {{"rid", read_slowly.value["rid"]}});
        ASSERT_TRUE(chunk.ok) << chunk.error;
    }
    // Only the slowly read body may remain; the unsent request and the unread response must be
    // freed.
    EXPECT_TRUE(eventually([&] { return session.live_transfers() == 1; }));
    EXPECT_FALSE(session.call("fetch_send", {{"rid", unsent.value}}).ok);
    EXPECT_FALSE(session.call("fetch_read_body", {{"rid", unread.value["rid"]}}).ok);
    EXPECT_TRUE(session.call("fetch_cancel_body", {{"rid", read_slowly.value["rid"]}}).ok);
    EXPECT_EQ(session.live_transfers(), 0u);
}

TEST(HttpPlugin, malformed_requests_are_refused_with_a_reason)
{
    HttpSession session(options());
    const std::string url = server().url("/echo");
    struct Case {
        const char* name;
        Json config;
        const char* error;
    };
    // Each case breaks one rule of clientConfig. The method error shows the text in upper case,
    // and a maxBodyBytes bound must be a positive whole number, so 0, negative, text and
    // fractional values all fail.
    const Case cases[] = {
        {"no clientConfig", nullptr, "plugin:http|fetch: clientConfig is missing"},
        {"method with a space", {{"method", "GET /x"}, {"url", url}}, "plugin:http|fetch: invalid method: GET /X"},
        {"header name with a colon", {{"url", url}, {"headers", Json::array({Json::array({"X:Y", "1"})})}}, "plugin:http|fetch: invalid header name: X:Y"},
        {"header value with a line break", {{"url", url}, {"headers", Json::array({Json::array({"X", "a\r\nInjected: 1"})})}}, "plugin:http|fetch: invalid value for header X"},
        {"headers as a map", {{"url", url}, {"headers", {{"X", "1"}}}}, "plugin:http|fetch: headers must be a list of [name, value] pairs"},
        {"byte above 255", {{"url", url}, {"data", Json::array({1, 256})}}, "plugin:http|fetch: data must hold byte values from 0 to 255"},
        {"data as text", {{"url", url}, {"data", "text"}}, "plugin:http|fetch: data must be bytes, a list of byte values or null"},
        {"bound of 0", {{"url", url}, {"maxBodyBytes", 0}}, "plugin:http|fetch: clientConfig.maxBodyBytes must be a positive whole number"},
        {"negative bound", {{"url", url}, {"maxBodyBytes", -5}}, "plugin:http|fetch: clientConfig.maxBodyBytes must be a positive whole number"},
        {"bound as text", {{"url", url}, {"maxBodyBytes", "1000"}}, "plugin:http|fetch: clientConfig.maxBodyBytes must be a positive whole number"},
        {"fractional bound", {{"url", url}, {"maxBodyBytes", 1.5}}, "plugin:http|fetch: clientConfig.maxBodyBytes must be a positive whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null config stands for leaving clientConfig out entirely, not passing null.
        Json args = c.config.is_null() ? Json::object() : Json{{"clientConfig", c.config}};
        Outcome made = session.call("fetch", args);
        ASSERT_FALSE(made.ok);
        // Every refusal is of the invalid kind, not a transfer failure.
        EXPECT_EQ(made.kind, bridge::ErrorKind::invalid);
        EXPECT_EQ(made.error, c.error);
    }
    // A rid given as text is refused even though it looks like a number.
    Outcome bad_id = session.call("fetch_send", {{"rid", "1"}});
    EXPECT_EQ(bad_id.kind, bridge::ErrorKind::invalid);
    EXPECT_EQ(bad_id.error, "plugin:http|fetch_send: rid must be a request id");
    EXPECT_EQ(session.live_transfers(), 0u);
}

TEST(HttpPlugin, ids_are_checked_by_each_command)
{
    HttpSession session(options());
    Outcome made = session.call("fetch", {{"clientConfig", {{"url", server().url("/echo")}}}});
    ASSERT_TRUE(made.ok);
    // A request id is not a response id: reading or cancelling a body with it fails.
    EXPECT_FALSE(session.call("fetch_read_body", {{"rid", made.value}}).ok);
    EXPECT_FALSE(session.call("fetch_cancel_body", {{"rid", made.value}}).ok);
    // An id never issued fails, unlike a second cancel of a known id, which succeeds.
    EXPECT_FALSE(session.call("fetch_cancel", {{"rid", 999999}}).ok);
    Outcome head = session.call("fetch_send", {{"rid", made.value}});
    ASSERT_TRUE(head.ok) << head.error;
    // A request can be sent only once.
    EXPECT_FALSE(session.call("fetch_send", {{"rid", made.value}}).ok);
    // The first send's response is still readable after the refused second send.
    EXPECT_FALSE(session.read_all(head.value["rid"]).error);
}

TEST(HttpPlugin, requests_go_through_the_desktop_proxy)
{
    HttpSession session(options());
    const std::string proxy = "http://127.0.0.1:" + std::to_string(server().proxy);
    const std::string target = "127.0.0.1:" + std::to_string(server().other);
    // GIO's resolver reads the usual variables when no desktop setting exists.
    for (const char* name : {"no_proxy", "NO_PROXY"})
        unsetenv(name);
    // Set only around this one send, so requests before and after go direct.
    setenv("https_proxy", proxy.c_str(), 1);
    Outcome head = session.send("GET", "https://" + target + "/echo");
    unsetenv("https_proxy");
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(head.value["status"], 200);
    EXPECT_EQ(echo_of(session, head)["method"], "GET");

    Outcome log = session.send("GET", server().url("/proxy-log"));
    ASSERT_TRUE(log.ok) << log.error;
    Json targets = echo_of(session, log);
    // The proxy log must list the other port exactly once and the main port never, showing the
    // /proxy-log request itself went direct.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), Json(target)), 1) << targets.dump();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), Json("127.0.0.1:" + std::to_string(server().port))), 0);
}
