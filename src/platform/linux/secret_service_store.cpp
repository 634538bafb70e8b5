#include "platform/linux/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "lib/build_config.h"

namespace brenvoly {
namespace {

// Items carry the service (the build's own, see build_config.h) and the key as attributes; the
// schema's name is stored with them, so lookups never match another program's items. Items bound
// to a profile carry its id as well, under a schema name of their own: a lookup without a profile
// matches the stored name too, so it never meets them.
SecretSchema make_schema(const char* name, bool per_profile) {
  SecretSchema built{};  // the reserved members and the list's end marker stay zero
  built.name = name;
  built.flags = SECRET_SCHEMA_NONE;
  built.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  built.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
  if (per_profile) built.attributes[2] = {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING};
  return built;
}

const SecretSchema& item_schema(bool per_profile) {
  static const std::string name(build::app_identifier);
  static const std::string per_profile_name = name + ".profile";
  static const SecretSchema schema = make_schema(name.c_str(), false);
  static const SecretSchema per_profile_schema = make_schema(per_profile_name.c_str(), true);
  return per_profile ? per_profile_schema : schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct TableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
  // libsecret keeps secret values in memory that it wipes when it frees them.
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, ObjectUnref>;
struct ItemListFree {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// The attributes of one key's item, and the schema they belong to. The table borrows the texts,
// which outlive every call.
class ItemAttributes {
 public:
  ItemAttributes(std::string_view key, const std::optional<std::string>& profile)
      : service_(build::credential_service),
        key_(key),
        profile_(profile),
        table_(g_hash_table_new(g_str_hash, g_str_equal)) {
    g_hash_table_insert(table_.get(), const_cast<char*>("service"), service_.data());
    g_hash_table_insert(table_.get(), const_cast<char*>("key"), key_.data());
    if (profile_) g_hash_table_insert(table_.get(), const_cast<char*>("profile"), profile_->data());
  }
  GHashTable* get() const { return table_.get(); }
  const SecretSchema* schema() const { return &item_schema(profile_.has_value()); }

 private:
  std::string service_;
  std::string key_;
  std::optional<std::string> profile_;
  std::unique_ptr<GHashTable, TableUnref> table_;
};

std::string access_failure(std::string_view why) {
  return "Couldn't access platform secure storage: " + std::string(why);
}

std::string locked_keyring(std::string_view detail) {
  return access_failure("the keyring is locked (" + std::string(detail) + ")");
}

// A session without a default keyring (a fresh profile, some desktops) can store nothing until
// the user makes one; the service itself only names an object path that does not exist.
constexpr std::string_view no_default_keyring =
    "Couldn't access platform secure storage: there is no default keyring. Open the system's keyring manager, "
    "create a keyring or unlock an existing one and make it the default, then try again.";

bool service_is_unreachable(const GError& error) {
  if (error.domain == G_IO_ERROR) return true;  // no session bus, or the connection to it broke
  if (error.domain != G_DBUS_ERROR) return false;
  switch (error.code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_BAD_ADDRESS:
    case G_DBUS_ERROR_NO_NETWORK:
    case G_DBUS_ERROR_AUTH_FAILED:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY:
      return true;
    default:
      return false;
  }
}

// The service's messages name the failing step and never quote the secret that was sent.
std::string describe(GError& error) {
  g_dbus_error_strip_remote_error(&error);
  const std::string detail = error.message != nullptr ? error.message : "unknown error";
  if (error.domain == SECRET_ERROR && error.code == SECRET_ERROR_IS_LOCKED) return locked_keyring(detail);
  if (service_is_unreachable(error)) return access_failure("the Secret Service cannot be reached (" + detail + ")");
  if (error.domain == SECRET_ERROR && error.code == SECRET_ERROR_NO_SUCH_OBJECT) {
    return "Platform secure storage failure: the default keyring does not exist (" + detail + ")";
  }
  return "Platform secure storage failure: " + detail;
}

std::string describe(const ErrorPtr& error) {
  if (!error) return "Platform secure storage failure: unknown error";
  return describe(*error);
}

std::string item_label(std::string_view key) { return std::string(build::product_name) + ": " + std::string(key); }

// The session's Secret Service, with a session open for moving secrets. Talking to it directly
// (rather than through libsecret's password calls) rules out libsecret's file backend: an entry
// lives in the keyring or nowhere.
expected<ServicePtr, std::string> connect() {
  GError* raw_error = nullptr;
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!service || error) return unexpected(describe(error));
  // GLib ends the whole process when the shared session bus closes; a lost keyring must only
  // fail the calls that need it.
  g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(service.get())), FALSE);
  return service;
}

// The items of the key, the locked ones included. The service answers a lookup or a clear that
// meets only locked items as if nothing matched, so this search is what tells an absent entry
// from one that cannot be reached.
struct Matches {
  bool any = false;
  bool locked = false;
};

expected<Matches, std::string> matching_items(SecretService* service, const ItemAttributes& attributes) {
  GError* raw_error = nullptr;
  const ItemListPtr items(secret_service_search_sync(service, attributes.schema(), attributes.get(), SECRET_SEARCH_ALL,
                                                     nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (error) return unexpected(describe(error));
  Matches found;
  for (const GList* item = items.get(); item != nullptr; item = item->next) {
    found.any = true;
    found.locked = found.locked || secret_item_get_locked(SECRET_ITEM(item->data)) != FALSE;
  }
  return found;
}

// Whether the default alias names a collection. When asking fails the answer is yes, so that
// the service's own error is reported.
bool has_default_collection(SecretService* service) {
  GError* raw_error = nullptr;
  const CollectionPtr collection(
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw_error));
  const ErrorPtr error(raw_error);
  return error || collection;
}

}  // namespace

expected<std::optional<std::string>, std::string> SecretServiceStore::read(std::string_view key) {
  auto service = connect();
  if (!service) return unexpected(std::move(service).error());
  const ItemAttributes attributes(key, profile_);
  GError* raw_error = nullptr;
  ValuePtr value(
      secret_service_lookup_sync(service->get(), attributes.schema(), attributes.get(), nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (error) return unexpected(describe(error));
  if (!value) {
    auto matches = matching_items(service->get(), attributes);
    if (!matches) return unexpected(std::move(matches).error());
    if (matches->locked) return unexpected(locked_keyring("the stored entry is locked and cannot be read"));
    if (matches->any) return unexpected(std::string("Platform secure storage failure: the stored entry cannot be read"));
    return std::optional<std::string>();
  }
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  return std::optional<std::string>(std::in_place, bytes, length);
}

expected<void, std::string> SecretServiceStore::write(std::string_view key, std::string_view text) {
  auto service = connect();
  if (!service) return unexpected(std::move(service).error());
  const ItemAttributes attributes(key, profile_);
  const std::string label = item_label(key);
  // Copied into libsecret's own wiped memory; the length is explicit, so every byte is kept.
  ValuePtr value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
  GError* raw_error = nullptr;
  // An item with the same attributes in the collection is replaced: one item per key.
  const gboolean stored =
      secret_service_store_sync(service->get(), attributes.schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                label.c_str(), value.get(), nullptr, &raw_error);
  ErrorPtr error(raw_error);
  if (!stored || error) {
    if (!has_default_collection(service->get())) return unexpected(std::string(no_default_keyring));
    return unexpected(describe(error));
  }
  return {};
}

expected<void, std::string> SecretServiceStore::remove(std::string_view key) {
  auto service = connect();
  if (!service) return unexpected(std::move(service).error());
  const ItemAttributes attributes(key, profile_);
  GError* raw_error = nullptr;
  // False without an error means nothing was deleted: an absent entry counts as removed, but a
  // locked one is skipped just as silently, so what is left decides.
  (void)secret_service_clear_sync(service->get(), attributes.schema(), attributes.get(), nullptr, &raw_error);
  ErrorPtr error(raw_error);
  if (error) return unexpected(describe(error));
  auto left = matching_items(service->get(), attributes);
  if (!left) return unexpected(std::move(left).error());
  if (left->locked) return unexpected(locked_keyring("the stored entry is locked and cannot be deleted"));
  if (left->any) return unexpected(std::string("Platform secure storage failure: the stored entry cannot be deleted"));
  return {};
}

}  // namespace brenvoly
