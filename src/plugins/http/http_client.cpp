/*
 * Runs every HTTP transfer on one loop thread that drives a curl multi handle. Public methods only
 * post closures to a mutex-guarded job queue and wake the loop; run executes them in order, drives
 * curl, finishes done hops, checks timers and polls. A transfer moves from created (fetch) to
 * sending (send, a proxy lookup on a worker, then add_hop) to streaming when on_head answers the
 * head with a response id; finish_hop then follows a redirect, fails, or marks the body ended.
 * Reads are queued replies that serve_reads answers from the buffer, and erase is the one exit
 * that answers any reply still waiting and drops the transfer from both maps.
 */
#include "plugins/http/http_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "plugins/http/proxy_lookup.h"
#include "plugins/http/url_tools.h"

namespace quenlow::plugins::http {

namespace {

using bridge::Bytes;
using bridge::Json;
using bridge::Outcome;

constexpr const char* k_cancelled = "request cancelled";
// Reads queued behind the one that received the end are failed with this text by erase.
constexpr const char* k_ended = "the body has already ended";

std::string env_text(const char* name)
{
    // An unset variable and an empty one both give "".
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool is_redirect(long status)
{
    // Other 3xx codes, such as 304, are not followed; their heads are answered as final responses.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void drop_headers(FetchSpec& spec, std::initializer_list<std::string_view> names)
{
    // Removes every entry with a matching name, in any case, not just the first.
    std::erase_if(spec.headers, [&](const HeaderPair& header) {
        return std::any_of(names.begin(), names.end(), [&](std::string_view name) { return same_header_name(header.first, name); });
    });
}

Json head_json(const Transfer& transfer)
{
    Json headers = Json::array();
    for (const auto& [name, value] : transfer.response_headers)
        headers.push_back(Json::array({name, value}));
    // The url is the current spec url, so after redirects it is the final location. Headers keep
    // arrival order and duplicates.
    return {{"status", transfer.status},
            {"statusText", transfer.status_text},
            {"url", transfer.spec.url},
            {"headers", std::move(headers)},
            {"rid", transfer.response_id}};
}

// The Content-Length of the response head; 0 when it gives none that parses.
std::uint64_t announced_length(const Transfer& transfer)
{
    const std::string* length = find_header(transfer.response_headers, "Content-Length");
    std::uint64_t value = 0;
    // from_chars accepts leading digits, so "12abc" gives 12, while a sign, a leading space or an
    // overflow gives 0. Since 0 never exceeds max_body, an unknown length passes the check in
    // on_head.
    if (!length || std::from_chars(length->data(), length->data() + length->size(), value).ec != std::errc())
        return 0;
    return value;
}

Outcome chunk(Bytes bytes, std::uint8_t flag)
{
    // The last byte is a flag: 0 means more may follow, and 1 ends the body. "abc" goes out as a,
    // b, c, 0, and the end as the single byte 1.
    bytes.push_back(flag);
    return Outcome::success(Json::binary(std::move(bytes)));
}

}  // namespace

HttpOptions HttpOptions::from_environment()
{
    HttpOptions options;
    options.ca_file = env_text("SSL_CERT_FILE");
    options.ca_dir = env_text("SSL_CERT_DIR");
    return options;
}

bridge::Result<std::shared_ptr<HttpClient>> HttpClient::create(HttpOptions options, bridge::WorkerPool& workers)
{
    static std::once_flag global_init;
    // Global curl setup runs once per process, however many clients are created.
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    MultiHandle multi(curl_multi_init());
    ShareHandle share(curl_share_init());
    if (!multi || !share)
        return bridge::Error{"cannot create the http client"};
    // The constructor is private, so the shared_ptr is built with new. m_self lets start_hop's
    // worker jobs check whether the client still lives.
    std::shared_ptr<HttpClient> client(new HttpClient(std::move(options), workers, std::move(multi), std::move(share)));
    client->m_self = client;
    // The loop starts only after m_self is set. The raw pointer stays good because the destructor
    // joins the thread.
    client->m_loop = std::thread([raw = client.get()] { raw->run(); });
    return client;
}

HttpClient::HttpClient(HttpOptions options, bridge::WorkerPool& workers, MultiHandle multi, ShareHandle share)
    : m_options(std::move(options)), m_workers(workers), m_multi(std::move(multi)), m_share(std::move(share))
{
    // Only the loop thread touches the share, so it needs no locks.
    curl_share_setopt(m_share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    m_context.owner = this;
    // The hop callbacks reach this client through owner; each transfer points at this one shared
    // context.
    m_context.on_head = [](void* owner, Transfer& transfer) { return static_cast<HttpClient*>(owner)->on_head(transfer); };
    m_context.on_body = [](void* owner, Transfer& transfer) { static_cast<HttpClient*>(owner)->serve_reads(transfer); };
    m_context.options = &m_options;
    m_context.share = m_share.get();
}

HttpClient::~HttpClient()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock and then the loop is woken, so poll returns at once. run
        // sees the flag at its next pass, leaves any still-queued jobs unrun, and erases the
        // remaining transfers before join returns.
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi.get());
    if (m_loop.joinable())
        m_loop.join();
}

void HttpClient::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // Waking the loop makes a job run without waiting out the poll timeout.
    curl_multi_wakeup(m_multi.get());
}

void HttpClient::run()
{
    for (;;) {
        // The jobs are swapped out so that the lock is not held while they run; a job may call
        // post.
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            jobs.swap(m_jobs);
        }
        for (auto& job : jobs)
            job();
        int running = 0;
        curl_multi_perform(m_multi.get(), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            // Relies on each easy handle's private pointer being its Transfer.
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            finish_hop(*transfer, message->data.result);
        }
        check_timers();
        // 50 ms while transfers exist keeps check_timers timely, and curl_multi_wakeup cuts either
        // wait short.
        curl_multi_poll(m_multi.get(), nullptr, 0, m_transfers.empty() ? 1000 : 50, nullptr);
    }
    // Each pending reply gets an answer even on shutdown.
    while (!m_transfers.empty())
        erase(*m_transfers.begin()->second, "the http client stopped");
}

void HttpClient::fetch(FetchSpec spec, const bridge::Reply& reply)
{
    // The scope check runs on the caller's thread, so an out-of-scope url never takes an id.
    if (auto in_scope = require_in_scope(spec.url); !in_scope) {
        reply(Outcome::failure(in_scope.kind(), in_scope.error()));
        return;
    }
    // The id comes before the loop has built the transfer. Since the reply follows post and jobs
    // run in order, a send using this id always finds it. Request and response ids share this
    // counter, so they never collide. m_live drops again in erase.
    const std::uint64_t id = m_next_id++;
    m_live++;
    post([this, id, spec = std::move(spec)]() mutable {
        auto transfer = std::make_unique<Transfer>();
        transfer->context = &m_context;
        transfer->request_id = id;
        transfer->spec = std::move(spec);
        m_transfers.emplace(id, std::move(transfer));
    });
    reply(Outcome::success(id));
}

void HttpClient::send(std::uint64_t request_id, bridge::Reply reply)
{
    post([this, request_id, reply = std::move(reply)]() mutable {
        Transfer* transfer = find_request(request_id);
        if (!transfer) {
            reply(Outcome::failure(bridge::ErrorKind::invalid, "no request with id " + std::to_string(request_id)));
            return;
        }
        // Blocks a second send, including one after the head has been answered.
        if (transfer->phase != Phase::created) {
            reply(Outcome::failure(bridge::ErrorKind::invalid, "request " + std::to_string(request_id) + " was already sent"));
            return;
        }
        transfer->phase = Phase::sending;
        transfer->send_reply = std::move(reply);
        transfer->last_touch = Clock::now();
        start_hop(*transfer);
    });
}

void HttpClient::read_body(std::uint64_t response_id, bridge::Reply reply)
{
    post([this, response_id, reply = std::move(reply)]() mutable {
        Transfer* transfer = find_response(response_id);
        if (!transfer) {
            reply(Outcome::failure(bridge::ErrorKind::invalid, "no response with id " + std::to_string(response_id)));
            return;
        }
        transfer->last_touch = Clock::now();
        transfer->reads.push_back(std::move(reply));
        // Each call queues one reply. If the end was just delivered, the transfer is freed;
        // otherwise draining the buffer may resume a paused download.
        if (serve_reads(*transfer))
            erase(*transfer, k_ended);
        else
            resume_if_drained(*transfer);
    });
}

void HttpClient::cancel(std::uint64_t id, bridge::Reply reply)
{
    post([this, id, reply = std::move(reply)] {
        // Both maps are checked, so either kind of id stops the transfer.
        Transfer* transfer = find_request(id);
        if (!transfer)
            transfer = find_response(id);
        if (transfer)
            erase(*transfer, k_cancelled);
        // An id that was handed out but is gone has already ended: nothing
        // is left to stop.
        if (transfer || (id > 0 && id < m_next_id))
            reply(Outcome::success());
        else
            reply(Outcome::failure(bridge::ErrorKind::invalid, "no request with id " + std::to_string(id)));
    });
}

void HttpClient::cancel_all()
{
    post([this] {
        while (!m_transfers.empty())
            erase(*m_transfers.begin()->second, k_cancelled);
    });
}

void HttpClient::cancel_body(std::uint64_t response_id, bridge::Reply reply)
{
    post([this, response_id, reply = std::move(reply)] {
        if (Transfer* transfer = find_response(response_id)) {
            erase(*transfer, k_cancelled);
            reply(Outcome::success());
        } else if (find_request(response_id)) {
            reply(Outcome::failure(bridge::ErrorKind::invalid, std::to_string(response_id) +
                                                             " is a request id; the body commands take the response id of fetch_send"));
        } else if (response_id > 0 && response_id < m_next_id) {
            reply(Outcome::success());
        } else {
            reply(Outcome::failure(bridge::ErrorKind::invalid, "no response with id " + std::to_string(response_id)));
        }
    });
}

Transfer* HttpClient::find_request(std::uint64_t id)
{
    auto it = m_transfers.find(id);
    return it == m_transfers.end() ? nullptr : it->second.get();
}

Transfer* HttpClient::find_response(std::uint64_t id)
{
    auto it = m_responses.find(id);
    // Two lookups: response id to request id, then request id to transfer.
    return it == m_responses.end() ? nullptr : find_request(it->second);
}

// The proxy lookup may block, so it runs on a worker; the hop joins the loop
// when the answer is in (unless the transfer was cancelled meanwhile).
void HttpClient::start_hop(Transfer& transfer)
{
    // If the client is destroyed during the lookup, the answer is dropped; if only the transfer
    // was cancelled, add_hop finds no request and returns.
    std::weak_ptr<HttpClient> weak = m_self;
    m_workers.post([weak, id = transfer.request_id, url = transfer.spec.url] {
        std::string proxy = system_proxy_for(url);
        if (auto client = weak.lock())
            client->post([raw = client.get(), id, proxy] { raw->add_hop(id, proxy); });
    });
}

void HttpClient::add_hop(std::uint64_t request_id, const std::string& proxy)
{
    Transfer* transfer = find_request(request_id);
    if (!transfer)
        return;
    if (auto prepared = prepare_hop(*transfer, proxy); !prepared) {
        fail(*transfer, prepared.kind(), prepared.error());
        return;
    }
    // The stall clock starts when the hop is added.
    transfer->last_progress = Clock::now();
    if (curl_multi_add_handle(m_multi.get(), transfer->easy.get()) != CURLM_OK) {
        fail(*transfer, bridge::ErrorKind::failed, "cannot start the transfer");
        return;
    }
    // Set only after a successful add, so erase never removes a handle that was not added.
    transfer->in_multi = true;
}

bool HttpClient::on_head(Transfer& transfer)
{
    // Trailer fields after a chunked body end with a blank line too; the
    // head was answered long before.
    if (transfer.phase != Phase::sending)
        return true;
    if (transfer.status < 200)
        return true;  // an interim answer such as 100 Continue; the real head follows
    const std::string* location = find_header(transfer.response_headers, "Location");
    // A redirect status without Location falls through and is answered as a normal response.
    if (is_redirect(transfer.status) && location) {
        auto target = resolve_location(transfer.spec.url, *location);
        if (!target)
            transfer.refusal = bridge::Error{transfer.spec.url + " redirected to an invalid location: " + *location};
        else if (auto in_scope = require_in_scope(*target); !in_scope)
            transfer.refusal = bridge::Error{in_scope.error(), in_scope.kind()};
        else if (transfer.redirects >= m_options.max_redirects)
            transfer.refusal = bridge::Error{"too many redirects from " + transfer.spec.url};
        else
            transfer.redirect_to = *target;
        // A false answer comes with either refusal or redirect_to set, and finish_hop acts on that
        // once curl reports the hop done.
        return false;
    }
    // A body announced past the page's bound is refused before any of it is read.
    if (transfer.spec.max_body && announced_length(transfer) > *transfer.spec.max_body) {
        transfer.refusal = bridge::Error{body_too_large(transfer.spec.url, *transfer.spec.max_body)};
        return false;
    }
    transfer.phase = Phase::streaming;
    // The response id comes from the same counter as request ids.
    transfer.response_id = m_next_id++;
    m_responses.emplace(transfer.response_id, transfer.request_id);
    transfer.last_touch = Clock::now();
    bridge::Reply reply = std::move(transfer.send_reply);
    // send_reply is cleared before the call, so a later fail or erase cannot answer it a second
    // time.
    transfer.send_reply = nullptr;
    reply(Outcome::success(head_json(transfer)));
    return true;
}

void HttpClient::finish_hop(Transfer& transfer, CURLcode code)
{
    curl_multi_remove_handle(m_multi.get(), transfer.easy.get());
    transfer.in_multi = false;
    // Refusal comes before redirect, and redirect before the sending check.
    if (transfer.refusal) {
        fail(transfer, transfer.refusal->kind, transfer.refusal->message);
    } else if (transfer.redirect_to) {
        follow_redirect(transfer);
    } else if (transfer.phase == Phase::sending) {
        // Still sending here means the hop ended without a final head, even when curl reports
        // success.
        fail(transfer, bridge::ErrorKind::failed, code == CURLE_OK ? transfer.spec.url + " sent no response" : describe(transfer, code));
    } else {
        // The bound's message wins over curl's own code.
        if (transfer.body_too_large)
            transfer.body_error = body_too_large(transfer.spec.url, *transfer.spec.max_body);
        else if (code != CURLE_OK)
            transfer.body_error = describe(transfer, code);
        transfer.body_ended = true;
        // The handle is freed, but the buffer stays for the reads still to come.
        transfer.easy.reset();
        if (serve_reads(transfer))
            erase(transfer, k_ended);
    }
}

// Browsers' rules: 303 (and 301/302 after a POST) turn into a GET without a
// body; credentials set by the page never travel to another origin.
void HttpClient::follow_redirect(Transfer& transfer)
{
    FetchSpec& spec = transfer.spec;
    const std::string target = *transfer.redirect_to;
    const long status = transfer.status;
    // 303 turns any method but HEAD into GET, while 301 and 302 change only POST. 307 and 308 keep
    // method and body, so a PUT answered with 302 stays PUT with its body.
    if ((status == 303 && spec.method != "HEAD") || ((status == 301 || status == 302) && spec.method == "POST")) {
        spec.method = "GET";
        spec.body.clear();
        spec.has_body = false;
        drop_headers(spec, {"Content-Type", "Content-Length", "Content-Encoding", "Content-Language", "Content-Location"});
    }
    // Once dropped, Authorization stays dropped even if a later hop returns to the first origin.
    if (origin_of(target) != origin_of(spec.url))
        drop_headers(spec, {"Authorization"});
    spec.url = target;
    transfer.redirects++;
    transfer.reset_hop();
    start_hop(transfer);
}

std::string HttpClient::describe(Transfer& transfer, CURLcode code) const
{
    // A timeout before the connection was made is reported with connect_timeout rather than curl's
    // text.
    if (code == CURLE_OPERATION_TIMEDOUT && !transfer.connected)
        return "connecting to " + transfer.spec.url + " timed out after " +
               std::to_string(m_options.connect_timeout.count()) + " ms";
    // curl's own error text, when it wrote one, is more specific than the generic string for the
    // code.
    std::string detail = transfer.error_text[0] ? transfer.error_text : curl_easy_strerror(code);
    return "request to " + transfer.spec.url + " failed: " + detail;
}

void HttpClient::fail(Transfer& transfer, bridge::ErrorKind kind, const std::string& error)
{
    // The send reply gets the caller's kind; erase then fails queued reads with the same text,
    // using the failed kind.
    if (transfer.send_reply) {
        bridge::Reply reply = std::move(transfer.send_reply);
        transfer.send_reply = nullptr;
        reply(Outcome::failure(kind, error));
    }
    erase(transfer, error);
}

void HttpClient::erase(Transfer& transfer, const std::string& reason)
{
    // The handle must leave the multi before the Transfer that owns it is destroyed.
    if (transfer.in_multi)
        curl_multi_remove_handle(m_multi.get(), transfer.easy.get());
    if (transfer.send_reply)
        transfer.send_reply(Outcome::failure(bridge::ErrorKind::failed, reason));
    for (auto& reply : transfer.reads)
        reply(Outcome::failure(bridge::ErrorKind::failed, reason));
    if (transfer.response_id)
        m_responses.erase(transfer.response_id);
    // The reference is dangling after this, so callers must not touch the transfer again.
    m_transfers.erase(transfer.request_id);  // destroys the transfer
    m_live--;
}

// Answers waiting reads from the buffer. Returns true when the page has now
// been told that the body ended (or failed): the transfer is done.
bool HttpClient::serve_reads(Transfer& transfer) const
{
    // With two reads queued, nothing buffered and the body not ended, both stay queued and false
    // is returned. Each read takes at most chunk_limit bytes.
    while (!transfer.reads.empty()) {
        if (transfer.buffered() == 0 && !transfer.body_ended)
            return false;
        bridge::Reply reply = std::move(transfer.reads.front());
        transfer.reads.pop_front();
        if (transfer.buffered() > 0) {
            reply(chunk(transfer.take(m_options.chunk_limit), 0));
        } else {
            reply(transfer.body_error ? Outcome::failure(bridge::ErrorKind::failed, *transfer.body_error) : chunk({}, 1));
            return true;
        }
    }
    return false;
}

void HttpClient::resume_if_drained(Transfer& transfer) const
{
    // This leaves a gap between pausing and resuming: with a buffer_limit of 1 MiB, a paused
    // transfer resumes only once 512 KiB or less is buffered.
    if (!transfer.paused || !transfer.in_multi || transfer.buffered() > m_options.buffer_limit / 2)
        return;
    transfer.paused = false;
    transfer.last_progress = Clock::now();
    curl_easy_pause(transfer.easy.get(), CURLPAUSE_CONT);
}

void HttpClient::check_timers()
{
    const auto now = Clock::now();
    // Transfers are only collected in the first pass, because fail and erase remove entries from
    // m_transfers and would break the iteration.
    std::vector<Transfer*> stalled;
    std::vector<Transfer*> idle;
    for (auto& [id, transfer] : m_transfers) {
        Transfer& t = *transfer;
        // Paused, unconnected or not-yet-added transfers never count as stalled. Because of the
        // else, a transfer is judged idle only when it is not stalled.
        if (t.in_multi && t.connected && !t.paused && now - t.last_progress > m_options.stall_timeout)
            stalled.push_back(&t);
        else if (!t.send_reply && t.reads.empty() && now - t.last_touch > m_options.idle_timeout)
            idle.push_back(&t);
    }
    for (Transfer* t : stalled) {
        const std::string error = "the transfer from " + t->spec.url + " stalled: no data for " +
                                  std::to_string(m_options.stall_timeout.count()) + " ms";
        // No head was answered yet, so the send reply carries the error.
        if (t->phase != Phase::streaming) {
            fail(*t, bridge::ErrorKind::failed, error);
            continue;
        }
        // Keep what arrived: the page reads it, then the error.
        curl_multi_remove_handle(m_multi.get(), t->easy.get());
        t->in_multi = false;
        t->easy.reset();
        t->body_ended = true;
        t->body_error = error;
        t->last_touch = now;
        if (serve_reads(*t))
            erase(*t, k_ended);
    }
    for (Transfer* t : idle)
        erase(*t, "request freed: the page did not read it for " + std::to_string(m_options.idle_timeout.count()) + " ms");
}

}  // namespace quenlow::plugins::http
