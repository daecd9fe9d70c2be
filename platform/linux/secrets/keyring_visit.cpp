/*
 * Carries out one lookup, write or removal in the Secret Service over D-Bus. The constructor
 * connects and opens a service proxy; then `lookup`, `store` and `remove` find their items through
 * `unlockedItems`, which throws if something is locked or no default keyring exists. Blocking
 * calls made through `call` have their GLib errors turned into `Failure`. Prompts are started
 * without waiting for the user. The bus, the cancellable and the right to prompt live in `client_`
 * and pass from visit to visit.
 */
#include "platform/linux/secrets/keyring_visit.h"

#include <algorithm>
#include <utility>

#include "platform/secret_store.h"

namespace pavo {
namespace {

using Failure = SecretStore::Failure;
using Status = Failure::Status;
using Variant = glib::Owned<GVariant, g_variant_unref>;

constexpr int defaultTimeout = -1;

Failure failureFrom(GError& error) {
    // A timeout can come from GLib itself or as an error reply from the bus, and both mean that
    // nobody answered. Other errors, cancellation among them, count as refused.
    if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(&error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)) {
        return Failure(Status::unresponsive);
    }
    // Cuts the "GDBus.Error:" prefix off the message, in place, which is why `error` isn't const.
    g_dbus_error_strip_remote_error(&error);
    return Failure(Status::refused, error.message);
}

/// The table points into its arguments.
auto attributesOf(const std::string& service, const std::string* account) {
    // Made without destroy functions, so the table frees neither keys nor values, and the strings
    // must outlive it.
    glib::Owned<GHashTable, g_hash_table_unref> table{g_hash_table_new(g_str_hash, g_str_equal)};
    const auto add = [&](const char* name, const std::string& value) {
        g_hash_table_insert(table.get(), const_cast<char*>(name), const_cast<char*>(value.c_str()));
    };
    add("service", service);
    // Without an account the search matches the items of every account of the service.
    if (account != nullptr) add("account", *account);
    return table;
}

}  // namespace

// Stands ahead of its callers, because its return type is deduced from this body.
auto KeyringVisit::call(auto function, auto... arguments) {
    GError* error = nullptr;
    const auto result = function(arguments..., client_.cancellable.get(), &error);
    // By GLib's convention a call that sets an error returns nothing to release, so the result can
    // be dropped here.
    if (const glib::Owned<GError, g_error_free> owned{error}) throw failureFrom(*owned);
    return result;
}

KeyringVisit::KeyringVisit(Client& client, Instant deadline)
    : client_(client), deadline_(deadline) {
    auto* const cancellable = client_.cancellable.get();
    if (!client_.bus) client_.bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr));
    if (!client_.bus) throw Failure(Status::unreachable);
    // GLib would otherwise end the whole process when the connection to the session bus closes.
    g_dbus_connection_set_exit_on_close(client_.bus.get(), FALSE);

    service_.reset(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE,
                                            cancellable, nullptr));
    // A proxy can be made even if no service is running. Just an owner of the name shows that
    // somebody is there to answer.
    const glib::Owned<gchar, g_free> owner{
        service_ ? g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service_.get())) : nullptr};
    if (!owner) throw Failure(Status::unreachable);
}

KeyringVisit::~KeyringVisit() {
    // There is no path if the visit never opened a session, and then nothing to close. `service_`
    // is set here, since the constructor throws without it.
    if (const auto* session = secret_service_get_session_dbus_path(service_.get())) {
        send(session, "org.freedesktop.Secret.Session", "Close", nullptr);
    }
}

std::optional<std::string> KeyringVisit::lookup(const std::string& service,
                                                const std::string& account) {
    // The temporary table lives until the end of this statement, which covers the search.
    const auto items = unlockedItems(attributesOf(service, &account).get());
    if (items.empty()) return std::nullopt;

    // The search returns items without their secrets, so the newest one's is fetched separately.
    call(secret_item_load_secret_sync, items.front().get());
    const glib::Owned<SecretValue, secret_value_unref> secret{
        secret_item_get_secret(items.front().get())};
    if (!secret) throw Failure(Status::refused);
    gsize size = 0;
    const char* bytes = secret_value_get(secret.get(), &size);
    // Built with the size, so that zero bytes within the secret are kept.
    return std::string(bytes, size);
}

void KeyringVisit::store(const std::string& service, const std::string& account,
                         const std::string& value) {
    const auto attributes = attributesOf(service, &account);
    const auto items = unlockedItems(attributes.get());
    // An existing item is updated where it lies, so the default keyring is needed just for a new
    // one.
    const auto keyring = items.empty() ? unlockedDefaultKeyring() : nullptr;
    const glib::Owned<SecretValue, secret_value_unref> secret{
        secret_value_new(value.data(), std::ssize(value), "text/plain")};

    // Opening the session can block, so it is done before the check of the deadline. That leaves
    // the check right ahead of the write.
    call(secret_service_ensure_session_sync, service_.get());
    requireTimeLeft();
    if (items.empty()) {
        const auto label = account + " (" + service + ")";
        const glib::Owned<SecretItem> created{call(secret_item_create_sync, keyring.get(), nullptr,
                                                   attributes.get(), label.c_str(), secret.get(),
                                                   SECRET_ITEM_CREATE_REPLACE)};
        if (!created) throw Failure(Status::refused);
    } else if (!call(secret_item_set_secret_sync, items.front().get(), secret.get())) {
        throw Failure(Status::refused);
    }
    // Reached just when the write went through.
    client_.mayPrompt = true;
}

void KeyringVisit::remove(const std::string& service, const std::optional<std::string>& account) {
    const auto attributes = attributesOf(service, account ? &*account : nullptr);
    for (const auto& item : unlockedItems(attributes.get())) {
        // Checked before each deletion, so a removal can stop halfway: if time runs out after the
        // first of three items, that one is gone, two remain, and the caller gets a failure.
        requireTimeLeft();
        if (!call(secret_item_delete_sync, item.get())) throw Failure(Status::refused);
    }
}

std::vector<glib::Owned<SecretItem>> KeyringVisit::unlockedItems(GHashTable* attributes) {
    const glib::Owned<GList, g_list_free> found{
        call(secret_service_search_sync, service_.get(), nullptr, attributes, SECRET_SEARCH_ALL)};
    std::vector<glib::Owned<SecretItem>> items;
    // `g_list_free` releases the links alone; the items themselves pass to the vector here.
    for (const GList* link = found.get(); link != nullptr; link = link->next) {
        items.emplace_back(static_cast<SecretItem*>(link->data));
    }
    // One locked item fails the visit, even if others are readable, as the newest might be the
    // locked one.
    for (const auto& item : items) {
        if (secret_item_get_locked(item.get())) failAsLocked(G_DBUS_PROXY(item.get()));
    }
    // Some services hide the items of a keyring that is locked or closed.
    if (items.empty()) unlockedDefaultKeyring();

    // Modification times of 100, 300 and 200 end up as 300, 200, 100. Items with equal times keep
    // the order in which the service gave them.
    std::ranges::stable_sort(items, std::greater{},
                             [](const auto& item) { return secret_item_get_modified(item.get()); });
    return items;
}

glib::Owned<SecretCollection> KeyringVisit::unlockedDefaultKeyring() {
    glib::Owned<SecretCollection> keyring{call(secret_collection_for_alias_sync, service_.get(),
                                               SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE)};
    if (!keyring) failAsNotSetUp();
    if (secret_collection_get_locked(keyring.get())) failAsLocked(G_DBUS_PROXY(keyring.get()));
    return keyring;
}

void KeyringVisit::failAsLocked(GDBusProxy* itemOrKeyring) {
    const char* path = g_dbus_proxy_get_object_path(itemOrKeyring);
    // `Unlock` takes an array of paths, here with one entry. The failure follows whether or not a
    // prompt is shown.
    promptOnce("Unlock", g_variant_new_parsed("([%o],)", path));
    throw Failure(Status::locked);
}

void KeyringVisit::failAsNotSetUp() {
    // The alias 'default' is what `unlockedDefaultKeyring` looks for on a later visit.
    promptOnce(
        "CreateCollection",
        g_variant_new_parsed(
            "({'org.freedesktop.Secret.Collection.Label': <'Default keyring'>}, 'default')"));
    throw Failure(Status::notSetUp);
}

// Made by hand, because libsecret's own calls wait for the user's answer.
void KeyringVisit::promptOnce(const char* method, GVariant* arguments) {
    // Takes over the floating reference, so that the arguments are freed on the early return too.
    const Variant owned{g_variant_ref_sink(arguments)};
    // The right to prompt is spent before the call, so a call that fails uses it up as well.
    if (!std::exchange(client_.mayPrompt, false)) return;
    const Variant reply{call(g_dbus_proxy_call_sync, G_DBUS_PROXY(service_.get()), method,
                             arguments, G_DBUS_CALL_FLAGS_NONE, defaultTimeout)};
    // Both methods reply with a pair whose second part is the path of a prompt, or "/" when none
    // is needed.
    const Variant prompt{g_variant_get_child_value(reply.get(), 1)};
    const char* path = g_variant_get_string(prompt.get(), nullptr);
    if (std::string_view(path) == "/") return;
    send(path, "org.freedesktop.Secret.Prompt", "Prompt", g_variant_new("(s)", /*window=*/""));
}

void KeyringVisit::send(const char* path, const char* interface, const char* method,
                        GVariant* arguments) {
    // No callback, so nobody waits for a reply, and no cancellable, so a session can still be
    // closed after the client's calls were cancelled. The flag keeps the message from starting a
    // service that has quit.
    g_dbus_connection_call(client_.bus.get(), g_dbus_proxy_get_name(G_DBUS_PROXY(service_.get())),
                           path, interface, method, arguments, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, defaultTimeout, nullptr, nullptr,
                           nullptr);
}

void KeyringVisit::requireTimeLeft() const {
    if (std::chrono::steady_clock::now() >= deadline_) throw Failure(Status::unresponsive);
}

}  // namespace pavo
