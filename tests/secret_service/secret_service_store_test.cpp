#include "platform/linux/secret_service_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/build_config.h"
#include "support/scoped_env.h"

extern char** environ;

namespace brenvoly {
namespace {

namespace fs = std::filesystem;

// Set in the copy of this program that runs inside the private keyring session.
constexpr const char* inside_keyring_variable = "BRENVOLY_INSIDE_PRIVATE_KEYRING";

bool inside_private_keyring() { return std::getenv(inside_keyring_variable) != nullptr; }

// Runs the current test again in a new copy of this program, under run_under_keyring.sh; answers
// its exit status. A private session per run keeps the user's keyring out of reach, and a fresh
// process is needed because the bus connection is made once per process.
int run_current_test_in_private_keyring() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  const std::string script = (fs::path(program).parent_path() / "run_under_keyring.sh").string();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::vector<char*> argv{const_cast<char*>("/bin/sh"), const_cast<char*>(script.c_str()),
                          const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  ScopedEnv env;
  env.set(inside_keyring_variable, "1");
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the desktop's own command-line tool answers, its errors included.
std::string keyring_tool(const std::string& arguments) {
  const std::string command = "secret-tool " + arguments + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  return output;
}

// The items the keyring holds for one key of this build.
std::string listed_items(const std::string& key) {
  return keyring_tool("search --all service " + std::string(build::credential_service) + " key " + key);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

std::string file_content(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The default keyring is a file of the session's data folder, and no file of the session's
// scratch folder holds the text in the clear.
void expect_kept_on_disk_only_encrypted(const std::string& text) {
  const fs::path scratch = std::getenv("BRENVOLY_KEYRING_SCRATCH");
  const fs::path data_home = scratch / "data";
  bool keyring_file = false;
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    if (!entry.is_regular_file()) continue;
    keyring_file = keyring_file || entry.path().extension() == ".keyring";
    EXPECT_EQ(file_content(entry.path()).find(text), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(keyring_file) << "no keyring file under " << data_home;
}

std::optional<std::string> read_ok(SecretServiceStore& store, const std::string& key) {
  auto value = store.read(key);
  EXPECT_TRUE(value) << key << ": " << (value ? "" : value.error());
  return value ? *value : std::nullopt;
}

void write_ok(SecretServiceStore& store, const std::string& key, const std::string& text) {
  auto written = store.write(key, text);
  EXPECT_TRUE(written) << key << ": " << (written ? "" : written.error());
}

TEST(SecretServiceStore, KeepsOneItemPerKeyInTheDefaultKeyring) {
  if (!inside_private_keyring()) {
    EXPECT_EQ(run_current_test_in_private_keyring(), 0);
    return;
  }
  SecretServiceStore store;

  EXPECT_EQ(read_ok(store, "refresh-token"), std::nullopt);

  write_ok(store, "refresh-token", "first token");
  write_ok(store, "account-email", "user@example.com");
  EXPECT_EQ(read_ok(store, "refresh-token"), "first token");

  write_ok(store, "refresh-token", "second token");
  EXPECT_EQ(read_ok(store, "refresh-token"), "second token");
  EXPECT_EQ(read_ok(store, "account-email"), "user@example.com");
  const std::string items = listed_items("refresh-token");
  EXPECT_EQ(count_of(items, "label = "), 1u) << items;
  EXPECT_EQ(count_of(items, "label = Brenvoly Remote: refresh-token\n"), 1u) << items;
  EXPECT_EQ(count_of(items, "schema = com.halvorinex.remote\n"), 1u) << items;
  expect_kept_on_disk_only_encrypted("second token");

  ASSERT_TRUE(store.remove("refresh-token"));
  EXPECT_EQ(read_ok(store, "refresh-token"), std::nullopt);
  EXPECT_TRUE(store.remove("refresh-token")) << "an absent entry counts as removed";
  EXPECT_EQ(read_ok(store, "account-email"), "user@example.com");

  write_ok(store, "device-fingerprint", "");
  EXPECT_EQ(read_ok(store, "device-fingerprint"), "") << "an empty text is present";

  const std::string non_ascii = "p\u00e4ssw\u00f6rd \u65e5\u672c \U0001F511";
  write_ok(store, "registration-secret", non_ascii);
  EXPECT_EQ(read_ok(store, "registration-secret"), non_ascii);

  const std::string with_zero_byte("a\0b", 3);
  write_ok(store, "registration-secret", with_zero_byte);
  EXPECT_EQ(read_ok(store, "registration-secret"), with_zero_byte);
}

// The session's default keyring, through the Secret Service as the desktop's own tools reach it.
class DefaultKeyring {
 public:
  DefaultKeyring() {
    GError* error = nullptr;
    service_ = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    check("connect", error);
    collection_ = secret_collection_for_alias_sync(service_, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                                   nullptr, &error);
    check("find the default collection", error);
  }
  DefaultKeyring(const DefaultKeyring&) = delete;
  DefaultKeyring& operator=(const DefaultKeyring&) = delete;
  ~DefaultKeyring() {
    if (collection_ != nullptr) g_object_unref(collection_);
    if (service_ != nullptr) g_object_unref(service_);
  }

  bool found() const { return collection_ != nullptr; }

  void lock() {
    GList* objects = g_list_append(nullptr, collection_);
    GError* error = nullptr;
    secret_service_lock_sync(service_, objects, nullptr, nullptr, &error);
    g_list_free(objects);
    check("lock", error);
    ASSERT_TRUE(secret_collection_get_locked(collection_));
  }

  void remove() {
    GError* error = nullptr;
    secret_collection_delete_sync(collection_, nullptr, &error);
    check("delete", error);
  }

  // The application's items of the key, locked ones included: how many, and how many locked.
  std::pair<std::size_t, std::size_t> items(const std::string& key) {
    static const std::string service(build::credential_service);
    static const SecretSchema schema = [] {
      SecretSchema built{};
      built.name = "com.halvorinex.remote";
      built.flags = SECRET_SCHEMA_NONE;
      built.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
      built.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
      return built;
    }();
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("key"), const_cast<char*>(key.c_str()));
    GError* error = nullptr;
    GList* found = secret_service_search_sync(service_, &schema, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    check("search", error);
    std::pair<std::size_t, std::size_t> counts{0, 0};
    for (GList* item = found; item != nullptr; item = item->next) {
      ++counts.first;
      if (secret_item_get_locked(SECRET_ITEM(item->data))) ++counts.second;
    }
    g_list_free_full(found, g_object_unref);
    return counts;
  }

 private:
  static void check(const char* step, GError* error) {
    if (error == nullptr) return;
    ADD_FAILURE() << step << ": " << error->message;
    g_error_free(error);
  }

  SecretService* service_ = nullptr;
  SecretCollection* collection_ = nullptr;
};

TEST(SecretServiceStore, LockedEntryIsNeitherAbsentNorDeleted) {
  if (!inside_private_keyring()) {
    EXPECT_EQ(run_current_test_in_private_keyring(), 0);
    return;
  }
  SecretServiceStore store;
  write_ok(store, "refresh-token", "kept token");
  DefaultKeyring keyring;
  ASSERT_TRUE(keyring.found());
  keyring.lock();

  const auto read = store.read("refresh-token");
  ASSERT_FALSE(read) << "a locked entry read as " << (read && *read ? **read : "absent");
  EXPECT_EQ(read.error(),
            "Couldn't access platform secure storage: the keyring is locked (the stored entry is locked and cannot "
            "be read)");

  const auto removed = store.remove("refresh-token");
  ASSERT_FALSE(removed) << "a locked entry counted as deleted";
  EXPECT_EQ(removed.error(),
            "Couldn't access platform secure storage: the keyring is locked (the stored entry is locked and cannot "
            "be deleted)");
  EXPECT_EQ(keyring.items("refresh-token"), (std::pair<std::size_t, std::size_t>{1, 1})) << "the entry is still there";

  // A key with no entry at all is still absent, and removing it still succeeds.
  EXPECT_EQ(read_ok(store, "account-email"), std::nullopt);
  EXPECT_TRUE(store.remove("account-email"));
}

TEST(SecretServiceStore, KeyringWithoutDefaultCollectionSaysWhatToDo) {
  if (!inside_private_keyring()) {
    EXPECT_EQ(run_current_test_in_private_keyring(), 0);
    return;
  }
  {
    DefaultKeyring keyring;
    ASSERT_TRUE(keyring.found());
    keyring.remove();
    EXPECT_FALSE(DefaultKeyring().found());
  }
  SecretServiceStore store;

  const auto written = store.write("refresh-token", "new token");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(),
            "Couldn't access platform secure storage: there is no default keyring. Open the system's keyring manager, "
            "create a keyring or unlock an existing one and make it the default, then try again.");
  EXPECT_EQ(written.error().find("/org/freedesktop"), std::string::npos);
  EXPECT_EQ(read_ok(store, "refresh-token"), std::nullopt);
}

// A development build keeps its items under a service name of its own, so a development run
// neither reads, replaces nor removes the saved sign-in of an installed app.
TEST(SecretServiceStore, DevelopmentBuildLeavesTheInstalledAppsItemsAlone) {
  if (build::credential_service == build::app_identifier) GTEST_SKIP() << "this build keeps the installed app's items";
  if (!inside_private_keyring()) {
    EXPECT_EQ(run_current_test_in_private_keyring(), 0);
    return;
  }
  const std::string installed = "service com.halvorinex.remote key refresh-token";
  ASSERT_EQ(std::system(("printf %s 'installed token' | secret-tool store --label='Brenvoly Remote: refresh-token' "
                         "xdg:schema com.halvorinex.remote " + installed).c_str()),
            0);
  SecretServiceStore store;

  EXPECT_EQ(read_ok(store, "refresh-token"), std::nullopt);
  write_ok(store, "refresh-token", "development token");
  EXPECT_EQ(read_ok(store, "refresh-token"), "development token");
  EXPECT_EQ(keyring_tool("lookup " + installed), "installed token");
  ASSERT_TRUE(store.remove("refresh-token"));
  EXPECT_EQ(read_ok(store, "refresh-token"), std::nullopt);
  EXPECT_EQ(keyring_tool("lookup " + installed), "installed token");
}

// A development build binds its items to the profile folder: a store of another profile, or one
// without a profile (an older development build), neither reads, replaces nor removes them, and
// the other way round. Clearing the service name still clears them all.
TEST(SecretServiceStore, ProfilesNeverMeetEachOthersItems) {
  if (!inside_private_keyring()) {
    EXPECT_EQ(run_current_test_in_private_keyring(), 0);
    return;
  }
  struct Owner {
    const char* name;
    SecretServiceStore store;
  };
  Owner owners[] = {
      {"profile A", SecretServiceStore("3f1c2a9e-7b4d-4e8f-9a6b-2c5d8e1f4a7b")},
      {"profile B", SecretServiceStore("b8e0d4c1-2f6a-4b3e-8d7c-9a1e5f0b6c2d")},
      {"no profile", SecretServiceStore()},
  };
  const std::string clear_all = "clear service " + std::string(build::credential_service);
  for (Owner& owner : owners) {
    SCOPED_TRACE(owner.name);
    const std::string token = std::string(owner.name) + " token";
    write_ok(owner.store, "refresh-token", token);
    for (Owner& other : owners) {
      if (&other == &owner) continue;
      EXPECT_EQ(read_ok(other.store, "refresh-token"), std::nullopt) << other.name;
      EXPECT_TRUE(other.store.remove("refresh-token")) << other.name;
    }
    EXPECT_EQ(read_ok(owner.store, "refresh-token"), token) << "removed by another store";
    for (Owner& other : owners) write_ok(other.store, "refresh-token", std::string(other.name) + " token");
    for (Owner& other : owners) {
      EXPECT_EQ(read_ok(other.store, "refresh-token"), std::string(other.name) + " token") << "replaced";
    }

    EXPECT_EQ(keyring_tool(clear_all), "");
    for (Owner& other : owners) EXPECT_EQ(read_ok(other.store, "refresh-token"), std::nullopt) << other.name;
  }
}

TEST(SecretServiceStore, UnreachableServiceIsReportedAsNoAccess) {
  TempFolder folder;
  ScopedEnv env;
  env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder.path() / "no-bus").string());
  SecretServiceStore store;
  const std::string prefix = "Couldn't access platform secure storage: the Secret Service cannot be reached (";

  const auto read = store.read("refresh-token");
  const auto written = store.write("refresh-token", "secret value");
  const auto removed = store.remove("refresh-token");

  ASSERT_FALSE(read);
  ASSERT_FALSE(written);
  ASSERT_FALSE(removed);
  for (const std::string& error : {read.error(), written.error(), removed.error()}) {
    EXPECT_TRUE(error.starts_with(prefix)) << error;
    EXPECT_EQ(error.find("secret value"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace brenvoly
