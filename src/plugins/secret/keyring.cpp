/*
 * Finds or stores the master key in the desktop's Secret Service through libsecret's synchronous
 * calls. All the calls share one GCancellable, which a Deadline thread cancels once the limit
 * passes. The path goes: check that a session bus exists, open the service, take the default
 * collection, search for items with the purpose "master-key", and decode the first one that yields
 * a secret. When none does, make_key supplies a key, which is Base64-encoded and stored.
 * Conditions meaning no usable keyring come back as an unavailable answer, while a damaged stored
 * key or a failing make_key becomes an error.
 */
#include "plugins/secret/keyring.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <libsecret/secret.h>
#include <sys/stat.h>

#include "bridge/base64.h"
#include "glib/glib_ptr.h"

namespace quenlow::plugins::secret {

namespace {

// The attribute list ends with a null name, which marks its end for libsecret; the trailing zeros
// fill the schema's remaining fields.
const SecretSchema k_schema = {
    "com.quenlow.app.MasterKey",
    SECRET_SCHEMA_NONE,
    {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
constexpr const char* k_purpose = "master-key";
constexpr const char* k_label = "Quenlow master key";

// A deleter so that a SecretValue held in a unique_ptr is released on every return path.
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// Cancels `cancellable` when `limit` passes before the owner goes away.
class Deadline {
public:
    Deadline(GCancellable* cancellable, std::chrono::milliseconds limit)
        : m_thread([this, cancellable, limit](const std::stop_token& stop) {
              std::unique_lock lock(m_mutex);
              // The predicate is never true, so wait_for returns false after the full limit or on
              // a stop request. The extra stop check means that a Deadline destroyed in time
              // leaves the cancellable untouched.
              if (!m_wake.wait_for(lock, stop, limit, [] { return false; }) && !stop.stop_requested())
                  g_cancellable_cancel(cancellable);
          })
    {
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread;  // last: stopped and joined first
};

// GLib would start a bus of its own (and leave it running) when none is
// configured; without an address or the usual socket there is no service.
bool session_bus_configured()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A non-empty address is accepted as it is. Only without one is XDG_RUNTIME_DIR/bus checked to
    // be a socket.
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat info {};
    return stat((std::filesystem::path(runtime) / "bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

KeyringAnswer unavailable(std::string reason)
{
    return {KeyringAnswer::Status::unavailable, std::nullopt, std::move(reason)};
}

std::string message_of(GError* error)
{
    // A null error gives "no answer", so building a reason never dereferences null.
    return error ? error->message : "no answer";
}

bridge::Result<MasterKey> decode_key(const gchar* text)
{
    auto bytes = bridge::base64_decode(text ? text : "");
    // Anything that is not Base64 of exactly 32 bytes is treated as damage, not as absence, and
    // fails the call.
    if (!bytes || bytes->size() != MasterKey::size)
        return bridge::Error{"secret storage: the master key kept in the Secret Service is damaged"};
    MasterKey key;
    std::copy(bytes->begin(), bytes->end(), key.data());
    // The decoded copy is zeroed once the key holds its bytes.
    std::fill(bytes->begin(), bytes->end(), 0);
    return key;
}

}  // namespace

bridge::Result<KeyringAnswer> keyring_master_key(std::chrono::milliseconds limit,
                                                 const std::function<bridge::Result<MasterKey>()>& make_key)
{
    if (!session_bus_configured())
        return unavailable("no session bus");
    // One cancellable is shared by every call below, so the deadline bounds the whole sequence
    // rather than each call.
    glib::GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    // Declared after the cancellable, so it is destroyed first and its thread is stopped and
    // joined before the cancellable is released.
    Deadline deadline(cancellable.get(), limit);
    GError* raw_error = nullptr;

    glib::GObjectPtr<SecretService> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable.get(), &raw_error));
    // raw_error is reused for each call, and each reset hands the new error to the same owner and
    // releases the previous one.
    glib::GErrorPtr error(raw_error);
    if (!service)
        return unavailable("no Secret Service: " + message_of(error.get()));

    glib::GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable.get(), &raw_error));
    error.reset(raw_error);
    if (!collection)
        return unavailable(error ? "no default keyring: " + message_of(error.get()) : "no default keyring");
    // A locked collection is not unlocked here; it counts as unavailable.
    if (secret_collection_get_locked(collection.get()))
        return unavailable("the default keyring is locked");

    glib::GHashTablePtr attributes(g_hash_table_new(g_str_hash, g_str_equal));
    // The table was made without free functions and holds only static strings, so nothing is freed
    // along with it.
    g_hash_table_insert(attributes.get(), const_cast<char*>("purpose"), const_cast<char*>(k_purpose));
    // SECRET_SEARCH_LOAD_SECRETS asks for the secret values together with the items, so that
    // secret_item_get_secret below can return them.
    glib::GObjectListPtr items(secret_service_search_sync(
        service.get(), &k_schema, attributes.get(), SECRET_SEARCH_LOAD_SECRETS, cancellable.get(), &raw_error));
    error.reset(raw_error);
    if (error)
        return unavailable("the Secret Service did not search: " + message_of(error.get()));
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        // A locked matching item makes the whole answer unavailable, even if a later item could be
        // read.
        if (secret_item_get_locked(item))
            return unavailable("the master key's keyring is locked");
        std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
        // An item whose secret did not load is skipped, and the next one is tried.
        if (!value)
            continue;
        auto key = decode_key(secret_value_get_text(value.get()));
        if (!key)
            return bridge::Error{key.error()};
        // The first readable item wins, and any others with the same purpose are ignored.
        return KeyringAnswer{KeyringAnswer::Status::found, *key, {}};
    }

    // Reached when no item held a secret. A failing make_key fails the call without touching the
    // service.
    auto made = make_key();
    if (!made)
        return bridge::Error{made.error()};
    const MasterKey& key = *made;
    bridge::Bytes bytes(key.data(), key.data() + MasterKey::size);
    std::string text = bridge::base64_encode(bytes);
    // The plain byte copy is zeroed as soon as it has been encoded.
    std::fill(bytes.begin(), bytes.end(), 0);
    std::unique_ptr<SecretValue, ValueUnref> value(secret_value_new(text.c_str(), -1, "text/plain"));
    // The Base64 text is zeroed after secret_value_new has been given it.
    std::fill(text.begin(), text.end(), '\0');
    // Stored with the same purpose attribute that the search used, so a later call finds it.
    const gboolean stored = secret_service_store_sync(service.get(), &k_schema, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                      k_label, value.get(), cancellable.get(), &raw_error);
    error.reset(raw_error);
    // A failed store, including one cancelled by the deadline, answers unavailable and carries no
    // key.
    if (!stored)
        return unavailable("the Secret Service did not store the key: " + message_of(error.get()));
    return KeyringAnswer{KeyringAnswer::Status::stored, key, {}};
}

}  // namespace quenlow::plugins::secret
