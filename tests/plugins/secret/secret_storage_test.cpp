/*
 * Tests the secret plugin at three levels: sealing and opening bytes with master keys, the private
 * key file, and the whole bridge server run as a separate process. The process tests send JSON
 * requests through run_bridge or BridgeSession, then read answers by request id and the server's
 * standard error, where secret-storage notices begin with "[lib] secret storage". Where the key
 * lives is steered only by the home folder and the environment: no session bus, a PrivateBus with
 * no keyring or with a locked or unlocked one, an address nothing listens at, or a SilentBus that
 * never answers. Bytes sealed in one run are opened in a later run, which shows that the same key
 * was found again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "bridge/base64.h"
#include "plugins/secret/bridge_process.h"
#include "plugins/secret/key_file.h"
#include "plugins/secret/sealing.h"

using namespace quenlow;
using namespace quenlow::plugins::secret;
using bridge::Bytes;
using nlohmann::json;
using test::PrivateBus;
using test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Copies the text's bytes as they are, with no encoding step, so the UTF-8 samples stay UTF-8.
Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The texts a key codec hands over: nothing, an API key, Chinese, and a long one.
const std::vector<std::string>& samples()
{
    // Built once and returned by reference. Its order fixes the request ids: protect_samples sends
    // sample i as id i+1, and expect_samples_open compares the answers back by index.
    static const std::vector<std::string> texts = {"", "sk-proj-Abc123_xyz", "学习助手的密钥：测试 ✅", std::string(100'000, 'k')};
    return texts;
}

// Builds the request shape the bridge reads: an integer id that the answer is keyed by, the
// command name and its arguments.
json request(int id, const std::string& cmd, json args) { return {{"id", id}, {"cmd", cmd}, {"args", std::move(args)}}; }

json protect(int id, const std::string& text)
{
    // The plain bytes travel as Base64 in args.data, and the answer's value is the sealed bytes,
    // also in Base64.
    return request(id, "plugin:secret|protect", {{"data", bridge::base64_encode(bytes_of(text))}});
}

// Passes the sealed text exactly as given, so callers can send tampered bytes or data that is not
// Base64 to test refusals.
json unprotect(int id, const std::string& sealed) { return request(id, "plugin:secret|unprotect", {{"data", sealed}}); }

std::string value_of(const test::BridgeRun& run, int id)
{
    // at() throws when the server never answered this id, which fails the test instead of reading
    // a default.
    const json& answer = run.answers.at(id);
    EXPECT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    // Yields the empty text when the answer has no value; the ok check above has already recorded
    // that failure.
    return answer.value("value", "");
}

// The failure's message, after its kind: "failed: plugin:secret|unprotect: ...".
std::string error_of(const test::BridgeRun& run, int id)
{
    const json& answer = run.answers.at(id);
    EXPECT_FALSE(answer["ok"].get<bool>()) << answer.dump();
    const json error = answer.value("error", json::object());
    // Joins kind and message, so a missing field leaves only its own side empty; with both absent
    // the result is ": ".
    return error.value("kind", "") + ": " + error.value("message", "");
}

std::string decoded(const std::string& base64)
{
    auto bytes = bridge::base64_decode(base64);
    EXPECT_TRUE(bytes);
    // On bad Base64 this returns the empty text after failing the expectation, so a comparison
    // with a sample still fails unless that sample is the empty one.
    return bytes ? std::string(bytes->begin(), bytes->end()) : "";
}

// Only the home argument varies, so two runs given the same home share this file.
fs::path key_file_of(const fs::path& home) { return home / "config/com.quenlow.app/master-key"; }

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // The search restarts one character after each match, so overlapping matches count: "aaa"
    // holds "aa" twice.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Protects every sample in one run; answers ids 1..n.
std::vector<std::string> protect_samples(const fs::path& home, const std::map<std::string, std::string>& env,
                                         test::BridgeRun* out = nullptr)
{
    std::vector<json> requests;
    for (std::size_t i = 0; i < samples().size(); ++i)
        requests.push_back(protect(static_cast<int>(i + 1), samples()[i]));
    // All the samples go in one server run, so the tests can check that a notice appears only once
    // for the whole run.
    auto run = test::run_bridge(home, requests, env);
    std::vector<std::string> sealed;
    for (std::size_t i = 0; i < samples().size(); ++i)
        sealed.push_back(value_of(run, static_cast<int>(i + 1)));
    // The whole run is copied out for callers that inspect its standard error or exit code.
    if (out)
        *out = run;
    return sealed;
}

void expect_samples_open(const fs::path& home, const std::vector<std::string>& sealed,
                         const std::map<std::string, std::string>& env, test::BridgeRun* out = nullptr)
{
    std::vector<json> requests;
    for (std::size_t i = 0; i < sealed.size(); ++i)
        requests.push_back(unprotect(static_cast<int>(i + 1), sealed[i]));
    auto run = test::run_bridge(home, requests, env);
    for (std::size_t i = 0; i < sealed.size(); ++i)
        EXPECT_EQ(decoded(value_of(run, static_cast<int>(i + 1))), samples()[i]) << "sample " << i;
    if (out)
        *out = run;
}

// A session bus address that takes connections and never answers them: a
// keyring call waits on it until the bus goes away or the call's own limit
// passes.
class SilentBus {
public:
    // The address is the D-Bus unix:path form of the socket. Nothing is ever written to or read
    // from a connection, so a client's handshake stays waiting.
    explicit SilentBus(const fs::path& socket_path) : m_address("unix:path=" + socket_path.string())
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = socket_path.string();
        // sun_path must hold the path and its ending zero. The zero-filled address supplies that
        // zero after the copy.
        if (path.size() >= sizeof address.sun_path)
            throw std::runtime_error("socket path too long: " + path);
        std::copy(path.begin(), path.end(), address.sun_path);
        m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);  // not inherited: release() must close it
        // Each step throws on failure, so a constructed bus is always listening. The backlog lets
        // several callers queue without being accepted.
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_socket, 64) != 0)
            throw std::runtime_error("cannot listen at " + path);
    }
    ~SilentBus() { release(); }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    const std::string& address() const { return m_address; }
    // Waits until a caller has connected (and now waits for an answer).
    bool wait_for_caller(std::chrono::milliseconds limit)
    {
        pollfd waiting{m_socket, POLLIN, 0};
        // poll returns 1 only when the listening socket is readable, that is, when a connection
        // waits in the backlog. A timeout (0) and an error (-1) both give false.
        if (poll(&waiting, 1, static_cast<int>(limit.count())) != 1)
            return false;
        // Accepting the caller and then never answering it is what keeps the caller waiting.
        m_caller = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        return m_caller >= 0;
    }
    // Closes the bus: every connection waiting on it fails.
    void release()
    {
        // Closes the accepted caller before the listener and sets each to -1, so the destructor's
        // call after an explicit release closes nothing a second time.
        for (int* fd : {&m_caller, &m_socket}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
    }

private:
    std::string m_address;
    int m_socket = -1;
    int m_caller = -1;
};

// One message covers tampered bytes, bytes that were never sealed, and bytes sealed under another
// home's key; the tests below expect it in each of these cases.
constexpr const char* k_refusal = "failed: plugin:secret|unprotect: these bytes were not protected by this user's secret storage, or they were changed";

}  // namespace

// Two seals of the same text must differ while both open back to that text. The sealed size is the
// text length plus a constant 29 bytes, so the empty sample seals to exactly 29.
TEST(SecretSealing, round_trips_and_uses_a_fresh_nonce_each_time)
{
    const std::vector<MasterKey> keys = {MasterKey::random().value()};
    for (const auto& text : samples()) {
        Bytes first = seal(keys[0], bytes_of(text)).value();
        Bytes second = seal(keys[0], bytes_of(text)).value();
        EXPECT_EQ(first[0], 1) << "version byte";
        EXPECT_EQ(first.size(), text.size() + 29);
        EXPECT_NE(first, second);
        EXPECT_EQ(open_sealed(keys, first).value(), bytes_of(text));
        EXPECT_EQ(open_sealed(keys, second).value(), bytes_of(text));
    }
}

TEST(SecretSealing, tampered_truncated_or_foreign_bytes_do_not_open)
{
    const std::vector<MasterKey> keys = {MasterKey::random().value()};
    const Bytes sealed = seal(keys[0], bytes_of("sk-secret-key")).value();
    struct Case {
        const char* name;
        std::size_t flip;
    };
    // Flips one bit in each region: byte 0 is the version, byte 5 lies in the nonce, byte 14 in
    // the ciphertext and the last byte in the tag. Every such change must make opening fail.
    for (const Case& c : {Case{"version", 0}, Case{"nonce", 5}, Case{"ciphertext", 14}, Case{"tag", sealed.size() - 1}}) {
        SCOPED_TRACE(c.name);
        Bytes changed = sealed;
        changed[c.flip] ^= 0x01;
        EXPECT_FALSE(open_sealed(keys, changed));
    }
    EXPECT_FALSE(open_sealed(keys, Bytes(sealed.begin(), sealed.end() - 1)));
    // 28 bytes is one less than a sealed empty text, so it is too short for any sealed value.
    EXPECT_FALSE(open_sealed(keys, Bytes(sealed.begin(), sealed.begin() + 28)));
    EXPECT_FALSE(open_sealed(keys, {}));
    // A list holding only an unrelated key fails.
    EXPECT_FALSE(open_sealed({MasterKey::random().value()}, sealed));
    // A second key opens what the first sealed.
    EXPECT_EQ(open_sealed({MasterKey::random().value(), keys[0]}, sealed).value(), bytes_of("sk-secret-key"));
}

TEST(SecretKeyFile, is_created_private_and_refused_when_not)
{
    TempFolder folder;
    const fs::path path = folder.path() / "master-key";
    // A missing file reads as a success that holds no key, not as an error.
    EXPECT_EQ(read_key_file(path).value(), std::nullopt);
    const MasterKey first = MasterKey::random().value();
    // create_key_file returns the key actually in the file; here that is the key just written.
    EXPECT_EQ(create_key_file(path, first).value(), first);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The file holds the raw 32 key bytes and nothing else.
    EXPECT_EQ(info.st_size, 32);
    EXPECT_EQ(read_key_file(path).value(), first);
    // A second maker finds the first key in place and uses it.
    EXPECT_EQ(create_key_file(path, MasterKey::random().value()).value(), first);
    // Exactly one entry remains in the folder, so the second create left no extra or temporary
    // file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    // Adding group read alone is enough to cause refusal. The mode is restored afterwards so the
    // later checks test other causes.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(read_key_file(path).error(),
              "secret storage: the key file is readable by others or not ours; refusing to use " + path.string());
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    const fs::path link = folder.path() / "linked-key";
    fs::create_symlink(path, link);
    // A symbolic link that points to a valid key file is refused as well.
    EXPECT_FALSE(read_key_file(link));

    const fs::path short_file = folder.path() / "short-key";
    // Five bytes in a private file pass the permission check but not the size check, so the file
    // is reported as damaged.
    std::ofstream(short_file) << "short";
    fs::permissions(short_file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_key_file(short_file).error(), "secret storage: the key file is damaged: " + short_file.string());
}

TEST(SecretStorage, without_a_secret_service_the_key_lives_in_a_private_file)
{
    TempFolder folder;
    const fs::path home = folder.path() / "home";
    const fs::path key_file = key_file_of(home);
    test::BridgeRun first;
    // run_bridge removes DBUS_SESSION_BUS_ADDRESS unless env gives it, so this run has no session
    // bus.
    const auto sealed = protect_samples(home, {}, &first);
    // The notice names the key file path and appears exactly once across four protect requests.
    EXPECT_EQ(count(first.errors, "[lib] secret storage: no session bus; the master key is kept in " + key_file.string() + "\n"), 1u)
        << first.errors;
    struct stat info {};
    ASSERT_EQ(stat(key_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A later run finds the same key; the key file stays out of every
    // file-system scope; bad input gets a clear error.
    Bytes changed = *bridge::base64_decode(sealed[1]);
    // Flips a bit in the middle byte of the sealed API-key sample. The answer must be the same
    // refusal as for plain bytes that were never sealed.
    changed[changed.size() / 2] ^= 0x20;
    std::vector<json> requests = {
        unprotect(1, sealed[1]),
        unprotect(2, bridge::base64_encode(changed)),
        unprotect(3, bridge::base64_encode(bytes_of("plain old value"))),
        unprotect(4, "not base64!"),
        request(5, "plugin:fs|read_text_file", {{"path", key_file.string()}}),
        request(6, "plugin:fs|exists", {{"path", key_file.string()}}),
    };
    // A second process given the same home must find the key written by the first.
    auto second = test::run_bridge(home, requests);
    EXPECT_EQ(decoded(value_of(second, 1)), samples()[1]);
    EXPECT_EQ(error_of(second, 2), k_refusal);
    EXPECT_EQ(error_of(second, 3), k_refusal);
    EXPECT_EQ(error_of(second, 4), "invalid: plugin:secret|unprotect: data must be Base64");
    // The fs plugin refuses the key file path both for reading and for a mere existence check.
    EXPECT_EQ(error_of(second, 5), "refused: forbidden path: " + key_file.string());
    EXPECT_EQ(error_of(second, 6), "refused: forbidden path: " + key_file.string());
    // No secret text reaches standard error.
    EXPECT_EQ(second.errors.find("sk-proj"), std::string::npos);
    expect_samples_open(home, sealed, {});

    // Another user's home (another key) cannot open these bytes.
    auto foreign = test::run_bridge(folder.path() / "other-home", {unprotect(1, sealed[1])});
    // The other home gets its own new key, so the same bytes are refused there.
    EXPECT_EQ(error_of(foreign, 1), k_refusal);
}

TEST(SecretStorage, a_bus_without_an_answering_secret_service_falls_back_to_the_file)
{
    TempFolder folder;
    PrivateBus bus(folder.path() / "bus", PrivateBus::Keyring::none);
    // One bus has no keyring and one has a keyring left locked; both are stopped when the test
    // ends.
    PrivateBus locked_bus(folder.path() / "locked", PrivateBus::Keyring::locked);
    struct Case {
        const char* name;
        std::string address;
        const char* reason;
    };
    // Each reason is a fragment of the single notice a run logs, telling why the store fell back
    // to the file.
    const Case cases[] = {
        {"no Secret Service on the bus", bus.address(), "no Secret Service: "},
        {"the login keyring is locked", locked_bus.address(), "the default keyring is locked"},
        {"nothing listens at the address", "unix:path=" + (folder.path() / "nothing").string(), "no Secret Service: Could not connect"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new home, so it starts without a key file and must create one.
        const fs::path home = folder.path() / ("home" + std::to_string(n++));
        const auto started = std::chrono::steady_clock::now();
        test::BridgeRun run;
        const auto sealed = protect_samples(home, {{"DBUS_SESSION_BUS_ADDRESS", c.address}}, &run);
        // All four requests together must finish within four seconds, so no case may wait out a
        // long keyring timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
        EXPECT_EQ(count(run.errors, "[lib] secret storage: "), 1u) << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        EXPECT_TRUE(fs::exists(key_file_of(home)));
        // The samples open in a new run that uses the same bus address, so that run reached the
        // same key.
        expect_samples_open(home, sealed, {{"DBUS_SESSION_BUS_ADDRESS", c.address}});
    }
}

TEST(SecretStorage, with_a_secret_service_the_key_lives_in_the_keyring)
{
    TempFolder folder;
    PrivateBus bus(folder.path() / "bus", PrivateBus::Keyring::unlocked);
    const std::map<std::string, std::string> env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    const fs::path home = folder.path() / "home";

    // A key file left by an earlier run without a keyring moves into the
    // keyring, and what it protected stays readable.
    const auto sealed_before = protect_samples(home, {});
    ASSERT_TRUE(fs::exists(key_file_of(home)));

    test::BridgeRun first;
    // The first run with an unlocked keyring logs no secret-storage notice and leaves no key file
    // behind.
    const auto sealed = protect_samples(home, env, &first);
    EXPECT_EQ(first.errors.find("[lib] secret storage"), std::string::npos) << first.errors;
    EXPECT_FALSE(fs::exists(key_file_of(home)));
    // secret-tool searches the private bus's keyring by the purpose attribute. Standard error is
    // merged into the output so that any failure shows in the assertion message.
    const std::string found = bus.run("secret-tool search --all purpose master-key 2>&1");
    EXPECT_NE(found.find("label = Quenlow master key"), std::string::npos) << found;
    EXPECT_NE(found.find("attribute.purpose = master-key"), std::string::npos) << found;
    EXPECT_EQ(found.find(sealed[1]), std::string::npos);

    test::BridgeRun second;
    expect_samples_open(home, sealed, env, &second);
    // Bytes sealed under the old file key still open, so the keyring holds that same key rather
    // than a new one.
    expect_samples_open(home, sealed_before, env);
    EXPECT_EQ(second.errors.find("[lib] secret storage"), std::string::npos) << second.errors;
    EXPECT_FALSE(fs::exists(key_file_of(home)));
}

// The secret store waits for the keyring (up to its limit) with its lock held;
// the file commands, which share the worker pool, answer in the meantime,
// also with more secret calls waiting than the pool has threads.
TEST(SecretStorage, a_keyring_that_does_not_answer_holds_up_no_file_command)
{
    TempFolder folder;
    SilentBus bus(folder.path() / "silent-bus");
    const fs::path home = folder.path() / "home";
    // A session is used instead of run_bridge so that answers can be checked while the secret
    // calls are still blocked on the silent bus.
    test::BridgeSession session(home, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    constexpr int secret_calls = 8;
    // Eight protect calls are queued before any answer can come.
    for (int id = 1; id <= secret_calls; ++id)
        session.send(protect(id, samples()[1]));
    // A connection on the silent socket shows the store has begun its keyring call and is now
    // blocked in it.
    ASSERT_TRUE(bus.wait_for_caller(std::chrono::seconds(10))) << "the secret store never asked the keyring";
    constexpr int file_call = 100;
    // The file command is sent only after the store is blocked, so its answer shows it was not
    // held up.
    session.send(request(file_call, "plugin:fs|exists", {{"path", (home / "data/com.quenlow.app").string()}}));

    ASSERT_TRUE(session.wait_for(file_call, std::chrono::seconds(10)));
    const auto early = session.answers();
    // The answer must be ok and true: the data folder already exists at this point.
    EXPECT_TRUE(early.at(file_call)["ok"].get<bool>() && early.at(file_call)["value"] == true) << early.at(file_call);
    for (int id = 1; id <= secret_calls; ++id)
        EXPECT_FALSE(early.contains(id)) << "secret call " << id << " answered before the file command";

    // Once the bus goes away the store falls back to its key file and every
    // secret call is answered.
    bus.release();
    // finish closes the input and waits. Every blocked secret call must then complete with the
    // file key, and the server must exit with 0.
    auto run = session.finish();
    // The fallback notice appears once, although eight calls were waiting.
    EXPECT_EQ(count(run.errors, "[lib] secret storage: no Secret Service: "), 1u) << run.errors;
    EXPECT_EQ(run.exit_code, 0);
    std::vector<json> opens;
    for (int id = 1; id <= secret_calls; ++id)
        opens.push_back(unprotect(id, value_of(run, id)));
    // This run has no bus, since run_bridge removes the address, so it can open the bytes only
    // with the key file written after the fallback.
    auto opened = test::run_bridge(home, opens);
    for (int id = 1; id <= secret_calls; ++id)
        EXPECT_EQ(decoded(value_of(opened, id)), samples()[1]) << "secret call " << id;
}
