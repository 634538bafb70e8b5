#include "platform/memory/memory_credential_store.h"

#include <utility>

namespace brenvoly {

expected<std::optional<std::string>, std::string> MemoryCredentialStore::read(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto failure = begin_call(Operation::read, key)) return unexpected(std::move(*failure));
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return std::optional<std::string>();
  return std::optional<std::string>(entry->second);
}

expected<void, std::string> MemoryCredentialStore::write(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  if (auto failure = begin_call(Operation::write, key)) return unexpected(std::move(*failure));
  entries_.insert_or_assign(std::string(key), std::string(value));
  return {};
}

expected<void, std::string> MemoryCredentialStore::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto failure = begin_call(Operation::remove, key)) return unexpected(std::move(*failure));
  if (const auto entry = entries_.find(key); entry != entries_.end()) entries_.erase(entry);
  return {};
}

void MemoryCredentialStore::fail(Operation operation, std::string key, std::string text, Times times) {
  std::lock_guard lock(mutex_);
  failures_.insert_or_assign({operation, std::move(key)}, Failure{std::move(text), times});
}

void MemoryCredentialStore::put(std::string key, std::string value) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(std::move(key), std::move(value));
}

std::optional<std::string> MemoryCredentialStore::stored(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return std::nullopt;
  return entry->second;
}

std::vector<MemoryCredentialStore::Call> MemoryCredentialStore::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::optional<std::string> MemoryCredentialStore::begin_call(Operation operation, std::string_view key) {
  calls_.push_back(Call{operation, std::string(key)});
  const auto failure = failures_.find({operation, std::string(key)});
  if (failure == failures_.end()) return std::nullopt;
  std::string text = failure->second.text;
  if (failure->second.times == Times::once) failures_.erase(failure);
  return text;
}

}  // namespace brenvoly
