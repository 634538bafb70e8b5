#pragma once
// An in-memory credential store for tests: keeps entries in a map, logs every call, and
// fails a chosen operation on a chosen key on demand. Safe to use from several threads.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/credential_store.h"

namespace brenvoly {

class MemoryCredentialStore final : public CredentialStore {
 public:
  enum class Operation { read, write, remove };
  enum class Times { once, always };

  struct Call {
    Operation operation;
    std::string key;
    friend bool operator==(const Call&, const Call&) = default;
  };

  expected<std::optional<std::string>, std::string> read(std::string_view key) override;
  expected<void, std::string> write(std::string_view key, std::string_view value) override;
  expected<void, std::string> remove(std::string_view key) override;

  // The next call of `operation` on `key` (once) or every one (always) fails with `text`
  // and changes nothing.
  void fail(Operation operation, std::string key, std::string text, Times times = Times::always);

  // Setting up and looking at entries directly: no call is logged and no failure applies.
  void put(std::string key, std::string value);
  std::optional<std::string> stored(const std::string& key) const;

  // Every call in order, failed ones included.
  std::vector<Call> calls() const;

 private:
  struct Failure {
    std::string text;
    Times times;
  };

  // Logs the call and gives the failure it must report, if any. Called with the lock held.
  std::optional<std::string> begin_call(Operation operation, std::string_view key);

  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> entries_;
  std::map<std::pair<Operation, std::string>, Failure> failures_;
  std::vector<Call> calls_;
};

}  // namespace brenvoly
