#include "auth/credentials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "auth/device_credentials.h"
#include "platform/memory/memory_credential_store.h"

namespace brenvoly {
namespace {

using Operation = MemoryCredentialStore::Operation;
using Call = MemoryCredentialStore::Call;
using Entries = std::map<std::string, std::string>;

const std::vector<std::string> all_keys{
    "device-id",     "registration-secret", "device-fingerprint",     "refresh-token",
    "account-email", "remote-partner-id",   "remote-partner-passcode"};

const std::string too_long = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";
const std::string recovered_not_saved =
    "device: The device was recovered, but its secure credentials could not be saved. Retry recovery.";
const std::string not_persisted =
    "device: The system keyring did not persist the recovered device proof correctly.";

// "ok", or the error as "kind: message", so that a failed check shows both.
template <class T>
std::string outcome(const expected<T, AppError>& result) {
  if (result) return "ok";
  return std::string(app_error_kind_name(result.error().kind())) + ": " + result.error().message();
}

std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// A failure the store reports for one operation on one key.
struct Fault {
  Operation operation;
  std::string key;
  MemoryCredentialStore::Times times = MemoryCredentialStore::Times::always;
};

// The memory store with some entries and faults, and a view of everything it holds.
class StoreFixture {
 public:
  StoreFixture(const Entries& entries, const std::vector<Fault>& faults) {
    for (const auto& [key, value] : entries) store.put(key, value);
    for (const Fault& fault : faults)
      store.fail(fault.operation, fault.key, "store failed on " + fault.key, fault.times);
  }

  Entries held() const {
    Entries entries;
    for (const std::string& key : all_keys) {
      if (auto value = store.stored(key)) entries[key] = *value;
    }
    return entries;
  }

  std::vector<Call> writes_and_removals() const {
    std::vector<Call> changes;
    for (const Call& call : store.calls()) {
      if (call.operation != Operation::read) changes.push_back(call);
    }
    return changes;
  }

  MemoryCredentialStore store;
};

// Passes every call to the memory store; after the first successful write of one key it runs a
// step on the memory store, standing for a keyring that loses, alters or cannot read back what it
// was just given.
class KeyringAfterWrite final : public CredentialStore {
 public:
  KeyringAfterWrite(MemoryCredentialStore& inner, std::string key, std::function<void(MemoryCredentialStore&)> step)
      : inner_(inner), key_(std::move(key)), step_(std::move(step)) {}

  expected<std::optional<std::string>, std::string> read(std::string_view key) override { return inner_.read(key); }
  expected<void, std::string> write(std::string_view key, std::string_view value) override {
    auto written = inner_.write(key, value);
    if (written && key == key_ && step_) std::exchange(step_, nullptr)(inner_);
    return written;
  }
  expected<void, std::string> remove(std::string_view key) override { return inner_.remove(key); }

 private:
  MemoryCredentialStore& inner_;
  std::string key_;
  std::function<void(MemoryCredentialStore&)> step_;
};

// ---- read_credential, write_credential, delete_credential ----

struct ReadCase {
  std::string name;
  Entries entries;
  std::vector<Fault> faults;
  std::optional<std::string> expected_text;
  std::string expected_outcome;
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class ReadCredential : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCredential, AnswersTheStoredTextNoneOrTheStoresError) {
  const ReadCase& c = GetParam();
  StoreFixture fixture(c.entries, c.faults);

  const auto result = read_credential(fixture.store, "refresh-token");

  ASSERT_EQ(outcome(result), c.expected_outcome);
  if (result) {
    EXPECT_EQ(*result, c.expected_text);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadCredential,
                         ::testing::Values(ReadCase{"NeverWrittenIsNone", {}, {}, std::nullopt, "ok"},
                                           ReadCase{"EmptyTextIsPresent", {{"refresh-token", ""}}, {}, "", "ok"},
                                           ReadCase{"TextComesBackUnchanged",
                                                    {{"refresh-token", "  t\u00f6ken \U0001F511 "}},
                                                    {},
                                                    "  t\u00f6ken \U0001F511 ",
                                                    "ok"},
                                           ReadCase{"BytesThatAreNotUtf8AreAFailure",
                                                    {{"refresh-token", "ab\xff"}},
                                                    {},
                                                    std::nullopt,
                                                    "credential: Data is not UTF-8 encoded"},
                                           ReadCase{"StoreFailureKeepsTheStoresText",
                                                    {{"refresh-token", "t"}},
                                                    {{Operation::read, "refresh-token"}},
                                                    std::nullopt,
                                                    "credential: store failed on refresh-token"}),
                         [](const auto& info) { return info.param.name; });

struct WriteCase {
  std::string name;
  std::string text;
  std::vector<Fault> faults;
  std::string expected_outcome;
  bool reaches_store;
  friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

class WriteCredential : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteCredential, StoresTextsWithinTheLimitAndRefusesOthersBeforeTheStore) {
  const WriteCase& c = GetParam();
  StoreFixture fixture({{"refresh-token", "earlier"}}, c.faults);

  const auto result = write_credential(fixture.store, "refresh-token", c.text);

  EXPECT_EQ(outcome(result), c.expected_outcome);
  EXPECT_EQ(fixture.store.stored("refresh-token"), result ? c.text : "earlier");
  EXPECT_EQ(fixture.store.calls().size(), c.reaches_store ? 1u : 0u);
}

const std::string ok = "ok";

INSTANTIATE_TEST_SUITE_P(
    Limit, WriteCredential,
    ::testing::Values(
        WriteCase{"EmptyText", "", {}, ok, true},
        WriteCase{"ExactlyTheLimitOfAsciiUnits", std::string(1280, 'a'), {}, ok, true},
        WriteCase{"OneAsciiUnitOver", std::string(1281, 'a'), {}, "credential: " + too_long, false},
        // Each of these is one UTF-16 unit but three UTF-8 bytes: the limit counts units, not bytes.
        WriteCase{"ThreeByteCharactersCountOnce", repeat("\u20ac", 1280), {}, ok, true},
        // Characters outside the Basic Multilingual Plane take two units each.
        WriteCase{"SurrogatePairsCountTwice", repeat("\U0001F511", 640), {}, ok, true},
        WriteCase{
            "OneUnitOverWithSurrogatePairs", repeat("\U0001F511", 640) + "a", {}, "credential: " + too_long, false},
        WriteCase{"TextThatIsNotUtf8", "a\xc3", {}, "credential: Data is not UTF-8 encoded", false},
        WriteCase{"StoreFailure",
                  "new",
                  {{Operation::write, "refresh-token"}},
                  "credential: store failed on refresh-token",
                  true}),
    [](const auto& info) { return info.param.name; });

TEST(DeleteCredential, AbsentEntryCountsAsDeleted) {
  StoreFixture fixture({{"account-email", "a@b.c"}}, {});

  EXPECT_EQ(outcome(delete_credential(fixture.store, "refresh-token")), "ok");
  EXPECT_EQ(outcome(delete_credential(fixture.store, "account-email")), "ok");
  EXPECT_EQ(fixture.held(), Entries{});
}

TEST(DeleteCredential, StoreFailureLeavesTheEntry) {
  StoreFixture fixture({{"account-email", "a@b.c"}}, {{Operation::remove, "account-email"}});

  EXPECT_EQ(outcome(delete_credential(fixture.store, "account-email")), "credential: store failed on account-email");
  EXPECT_EQ(fixture.held(), (Entries{{"account-email", "a@b.c"}}));
}

struct RestoreCase {
  std::string name;
  std::optional<std::string> earlier;
  std::vector<Fault> faults;
  std::optional<std::string> expected;
  friend void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }
};

class RestoreCredential : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreCredential, PutsTheEarlierValueBackAndSwallowsFailures) {
  const RestoreCase& c = GetParam();
  StoreFixture fixture({{"device-id", "new"}}, c.faults);

  restore_credential(fixture.store, "device-id", c.earlier);

  EXPECT_EQ(fixture.store.stored("device-id"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreCredential,
    ::testing::Values(RestoreCase{"EarlierTextIsWrittenBack", "old", {}, "old"},
                      RestoreCase{"EarlierEmptyTextIsWrittenBack", "", {}, ""},
                      RestoreCase{"NoEarlierValueDeletes", std::nullopt, {}, std::nullopt},
                      RestoreCase{"FailedWriteIsIgnored", "old", {{Operation::write, "device-id"}}, "new"},
                      RestoreCase{"FailedDeleteIsIgnored", std::nullopt, {{Operation::remove, "device-id"}}, "new"}),
    [](const auto& info) { return info.param.name; });

// ---- read_device_proof ----

struct ProofCase {
  std::string name;
  Entries entries;
  std::vector<Fault> faults;
  std::string expected_outcome;
  std::vector<Call> expected_calls;
  friend void PrintTo(const ProofCase& c, std::ostream* out) { *out << c.name; }
};

class ReadDeviceProof : public ::testing::TestWithParam<ProofCase> {};

TEST_P(ReadDeviceProof, ReadsTheIdThenTheSecret) {
  const ProofCase& c = GetParam();
  StoreFixture fixture(c.entries, c.faults);

  const auto proof = read_device_proof(fixture.store);

  EXPECT_EQ(outcome(proof), c.expected_outcome);
  EXPECT_EQ(fixture.store.calls(), c.expected_calls);
}

const std::vector<Call> id_read{{Operation::read, "device-id"}};
const std::vector<Call> id_and_secret_read{{Operation::read, "device-id"}, {Operation::read, "registration-secret"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDeviceProof,
    ::testing::Values(
        ProofCase{"NeitherStoredReportsTheIdWithoutReadingTheSecret", {}, {}, "device: Device ID is missing.", id_read},
        ProofCase{
            "SecretMissing", {{"device-id", "d"}}, {}, "device: Registration secret is missing.", id_and_secret_read},
        ProofCase{"IdReadFails",
                  {{"device-id", "d"}, {"registration-secret", "s"}},
                  {{Operation::read, "device-id"}},
                  "credential: store failed on device-id",
                  id_read},
        ProofCase{"SecretReadFails",
                  {{"device-id", "d"}, {"registration-secret", "s"}},
                  {{Operation::read, "registration-secret"}},
                  "credential: store failed on registration-secret",
                  id_and_secret_read}),
    [](const auto& info) { return info.param.name; });

TEST(ReadDeviceProof, AnswersBothTextsAsStored) {
  StoreFixture fixture({{"device-id", " 123 456 "}, {"registration-secret", ""}}, {});

  const auto proof = read_device_proof(fixture.store);

  ASSERT_EQ(outcome(proof), "ok");
  EXPECT_EQ(*proof, (DeviceProof{" 123 456 ", ""}));
}

// ---- ensure_device_fingerprint ----

TEST(EnsureDeviceFingerprint, StoredFingerprintIsAnsweredWithoutWriting) {
  for (const std::string stored : {"0f1e2d3c-aaaa-4bbb-8ccc-000000000000", "", "  "}) {
    StoreFixture fixture({{"device-fingerprint", stored}}, {});

    const auto fingerprint = ensure_device_fingerprint(fixture.store);

    ASSERT_EQ(outcome(fingerprint), "ok");
    EXPECT_EQ(*fingerprint, stored);
    EXPECT_TRUE(fixture.writes_and_removals().empty());
  }
}

TEST(EnsureDeviceFingerprint, AbsentFingerprintIsCreatedRandomAndStored) {
  StoreFixture first({}, {});
  StoreFixture second({}, {});

  const auto created = ensure_device_fingerprint(first.store);
  const auto other = ensure_device_fingerprint(second.store);

  ASSERT_EQ(outcome(created), "ok");
  ASSERT_EQ(outcome(other), "ok");
  EXPECT_THAT(*created, ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(first.store.stored("device-fingerprint"), *created);
  EXPECT_NE(*created, *other);
  // Asked again, the stored one is kept.
  EXPECT_EQ(*ensure_device_fingerprint(first.store), *created);
}

TEST(EnsureDeviceFingerprint, StoreFailuresAreAnsweredAndNothingIsStored) {
  for (const Operation failing : {Operation::read, Operation::write}) {
    StoreFixture fixture({}, {{failing, "device-fingerprint"}});

    EXPECT_EQ(outcome(ensure_device_fingerprint(fixture.store)), "credential: store failed on device-fingerprint");
    EXPECT_EQ(fixture.held(), Entries{});
  }
}

// ---- store_device_proof ----

const Entries earlier_proof{{"device-id", "old-id"}, {"registration-secret", "old-secret"}};
const Entries new_proof{{"device-id", "new-id"}, {"registration-secret", "new-secret"}};

struct StoreProofCase {
  std::string name;
  Entries entries;
  std::vector<Fault> faults;
  std::string device_id;
  std::string expected_outcome;
  Entries expected_entries;
  friend void PrintTo(const StoreProofCase& c, std::ostream* out) { *out << c.name; }
};

class StoreDeviceProof : public ::testing::TestWithParam<StoreProofCase> {};

TEST_P(StoreDeviceProof, SavesTheProofOrPutsTheEarlierOneBack) {
  const StoreProofCase& c = GetParam();
  StoreFixture fixture(c.entries, c.faults);

  const auto result = store_device_proof(fixture.store, c.device_id, "new-secret");

  EXPECT_EQ(outcome(result), c.expected_outcome);
  EXPECT_EQ(fixture.held(), c.expected_entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreDeviceProof,
    ::testing::Values(StoreProofCase{"FirstProof", {}, {}, "new-id", "ok", new_proof},
                      StoreProofCase{"ReplacesAnEarlierProof", earlier_proof, {}, "new-id", "ok", new_proof},
                      StoreProofCase{"IdReadFailureWritesNothing",
                                     earlier_proof,
                                     {{Operation::read, "device-id"}},
                                     "new-id",
                                     "credential: store failed on device-id",
                                     earlier_proof},
                      StoreProofCase{"SecretReadFailureWritesNothing",
                                     earlier_proof,
                                     {{Operation::read, "registration-secret"}},
                                     "new-id",
                                     "credential: store failed on registration-secret",
                                     earlier_proof},
                      StoreProofCase{"SecretWriteFailureLeavesTheEarlierProof",
                                     earlier_proof,
                                     {{Operation::write, "registration-secret"}},
                                     "new-id",
                                     "credential: store failed on registration-secret",
                                     earlier_proof},
                      StoreProofCase{"IdWriteFailurePutsTheEarlierProofBack",
                                     earlier_proof,
                                     {{Operation::write, "device-id"}},
                                     "new-id",
                                     "credential: store failed on device-id",
                                     earlier_proof},
                      StoreProofCase{"IdWriteFailureWithoutEarlierProofDeletesTheNewSecret",
                                     {},
                                     {{Operation::write, "device-id"}},
                                     "new-id",
                                     "credential: store failed on device-id",
                                     {}},
                      StoreProofCase{"RefusedIdIsRolledBackLikeAFailedWrite",
                                     earlier_proof,
                                     {},
                                     std::string(1281, '7'),
                                     "credential: " + too_long,
                                     earlier_proof},
                      // The secret cannot be deleted again; the id is still restored and the write's error answered.
                      StoreProofCase{"FailedRollbackIsIgnored",
                                     {},
                                     {{Operation::write, "device-id"}, {Operation::remove, "registration-secret"}},
                                     "new-id",
                                     "credential: store failed on device-id",
                                     {{"registration-secret", "new-secret"}}}),
    [](const auto& info) { return info.param.name; });

TEST(StoreDeviceProof, ReadsWritesSecretFirstThenReadsBack) {
  StoreFixture fixture(earlier_proof, {});

  ASSERT_EQ(outcome(store_device_proof(fixture.store, "new-id", "new-secret")), "ok");

  EXPECT_EQ(fixture.store.calls(), (std::vector<Call>{{Operation::read, "device-id"},
                                                      {Operation::read, "registration-secret"},
                                                      {Operation::write, "registration-secret"},
                                                      {Operation::write, "device-id"},
                                                      {Operation::read, "device-id"},
                                                      {Operation::read, "registration-secret"}}));
}

TEST(StoreDeviceProof, FailedReadBackLeavesTheNewProofInPlace) {
  StoreFixture fixture(earlier_proof, {});
  KeyringAfterWrite keyring(fixture.store, "device-id",
                            [](MemoryCredentialStore& inner) { inner.put("registration-secret", "altered"); });

  EXPECT_EQ(outcome(store_device_proof(keyring, "new-id", "new-secret")), not_persisted);
  EXPECT_EQ(fixture.held(), (Entries{{"device-id", "new-id"}, {"registration-secret", "altered"}}));
}

// ---- verify_device_proof_persisted ----

struct VerifyCase {
  std::string name;
  Entries entries;
  std::vector<Fault> faults;
  std::string expected_outcome;
  friend void PrintTo(const VerifyCase& c, std::ostream* out) { *out << c.name; }
};

class VerifyDeviceProof : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyDeviceProof, StoredTextsMustEqualTheGivenOnesByteForByte) {
  const VerifyCase& c = GetParam();
  StoreFixture fixture(c.entries, c.faults);

  EXPECT_EQ(outcome(verify_device_proof_persisted(fixture.store, "id-1", "Secret")), c.expected_outcome);
  EXPECT_TRUE(fixture.writes_and_removals().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyDeviceProof,
    ::testing::Values(
        VerifyCase{"Equal", {{"device-id", "id-1"}, {"registration-secret", "Secret"}}, {}, "ok"},
        VerifyCase{"IdAbsent",
                   {{"registration-secret", "Secret"}},
                   {},
                   "device: The recovered device ID could not be read from the system keyring."},
        VerifyCase{"SecretAbsent",
                   {{"device-id", "id-1"}},
                   {},
                   "device: The recovered registration secret could not be read from the system keyring."},
        VerifyCase{"IdDiffersByATrailingBlank",
                   {{"device-id", "id-1 "}, {"registration-secret", "Secret"}},
                   {},
                   not_persisted},
        VerifyCase{
            "SecretDiffersInLetterCase", {{"device-id", "id-1"}, {"registration-secret", "secret"}}, {}, not_persisted},
        VerifyCase{"ReadFailure",
                   {{"device-id", "id-1"}, {"registration-secret", "Secret"}},
                   {{Operation::read, "registration-secret"}},
                   "credential: store failed on registration-secret"}),
    [](const auto& info) { return info.param.name; });

// ---- store_recovered_device_proof ----

const Entries earlier_identity{
    {"device-id", "old-id"}, {"registration-secret", "old-secret"}, {"device-fingerprint", "old-fp"}};
const Entries recovered_identity{
    {"device-id", "new-id"}, {"registration-secret", "new-secret"}, {"device-fingerprint", "new-fp"}};

struct RecoveredCase {
  std::string name;
  Entries entries;
  std::vector<Fault> faults;
  std::string expected_outcome;
  Entries expected_entries;
  friend void PrintTo(const RecoveredCase& c, std::ostream* out) { *out << c.name; }
};

class StoreRecoveredProof : public ::testing::TestWithParam<RecoveredCase> {};

TEST_P(StoreRecoveredProof, SavesAllThreeOrPutsAllThreeBack) {
  const RecoveredCase& c = GetParam();
  StoreFixture fixture(c.entries, c.faults);

  const auto result = store_recovered_device_proof(fixture.store, "new-id", "new-secret", "new-fp");

  EXPECT_EQ(outcome(result), c.expected_outcome);
  EXPECT_EQ(fixture.held(), c.expected_entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRecoveredProof,
    ::testing::Values(
        RecoveredCase{"NothingStoredBefore", {}, {}, "ok", recovered_identity},
        RecoveredCase{"ReplacesEarlierIdentity", earlier_identity, {}, "ok", recovered_identity},
        RecoveredCase{"SnapshotReadOfIdFails",
                      earlier_identity,
                      {{Operation::read, "device-id"}},
                      "credential: store failed on device-id",
                      earlier_identity},
        RecoveredCase{"SnapshotReadOfSecretFails",
                      earlier_identity,
                      {{Operation::read, "registration-secret"}},
                      "credential: store failed on registration-secret",
                      earlier_identity},
        RecoveredCase{"SnapshotReadOfFingerprintFails",
                      earlier_identity,
                      {{Operation::read, "device-fingerprint"}},
                      "credential: store failed on device-fingerprint",
                      earlier_identity},
        RecoveredCase{"FingerprintWriteFails",
                      earlier_identity,
                      {{Operation::write, "device-fingerprint"}},
                      recovered_not_saved,
                      earlier_identity},
        RecoveredCase{"SecretWriteFails",
                      earlier_identity,
                      {{Operation::write, "registration-secret"}},
                      recovered_not_saved,
                      earlier_identity},
        RecoveredCase{
            "IdWriteFails", earlier_identity, {{Operation::write, "device-id"}}, recovered_not_saved, earlier_identity},
        RecoveredCase{
            "IdWriteFailsWithNothingBeforeDeletesAll", {}, {{Operation::write, "device-id"}}, recovered_not_saved, {}},
        // The secret cannot be deleted again; the fingerprint after it is still put back.
        RecoveredCase{"FailedRestoreIsIgnored",
                      {},
                      {{Operation::write, "device-id"}, {Operation::remove, "registration-secret"}},
                      recovered_not_saved,
                      {{"registration-secret", "new-secret"}}}),
    [](const auto& info) { return info.param.name; });

struct ReadBackCase {
  std::string name;
  // What the keyring does wrong once the last entry, the id, is written.
  std::function<void(MemoryCredentialStore&)> step;
  friend void PrintTo(const ReadBackCase& c, std::ostream* out) { *out << c.name; }
};

class StoreRecoveredProofReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(StoreRecoveredProofReadBack, AnyFailedCheckPutsAllThreeBack) {
  StoreFixture fixture(earlier_identity, {});
  KeyringAfterWrite keyring(fixture.store, "device-id", GetParam().step);

  EXPECT_EQ(outcome(store_recovered_device_proof(keyring, "new-id", "new-secret", "new-fp")), recovered_not_saved);
  EXPECT_EQ(fixture.held(), earlier_identity);
}

void fail_next_read(MemoryCredentialStore& inner, const std::string& key) {
  inner.fail(Operation::read, key, "read-back failed", MemoryCredentialStore::Times::once);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreRecoveredProofReadBack,
    ::testing::Values(
        ReadBackCase{"IdReadsBackAltered", [](auto& inner) { inner.put("device-id", "NEW-ID"); }},
        ReadBackCase{"IdReadBackFails", [](auto& inner) { fail_next_read(inner, "device-id"); }},
        ReadBackCase{"SecretIsLost", [](auto& inner) { (void)inner.remove("registration-secret"); }},
        ReadBackCase{"SecretReadBackFails", [](auto& inner) { fail_next_read(inner, "registration-secret"); }},
        ReadBackCase{"FingerprintReadsBackAltered", [](auto& inner) { inner.put("device-fingerprint", "NEW-FP"); }},
        ReadBackCase{"FingerprintIsLost", [](auto& inner) { (void)inner.remove("device-fingerprint"); }},
        ReadBackCase{"FingerprintReadBackFails", [](auto& inner) { fail_next_read(inner, "device-fingerprint"); }}),
    [](const auto& info) { return info.param.name; });

TEST(StoreRecoveredProof, WritesFingerprintSecretIdAndRestoresIdSecretFingerprint) {
  StoreFixture fixture(earlier_identity, {{Operation::write, "device-id"}});

  ASSERT_EQ(outcome(store_recovered_device_proof(fixture.store, "new-id", "new-secret", "new-fp")),
            recovered_not_saved);

  EXPECT_EQ(fixture.writes_and_removals(), (std::vector<Call>{{Operation::write, "device-fingerprint"},
                                                              {Operation::write, "registration-secret"},
                                                              {Operation::write, "device-id"},
                                                              {Operation::write, "device-id"},
                                                              {Operation::write, "registration-secret"},
                                                              {Operation::write, "device-fingerprint"}}));
}

TEST(StoreRecoveredProof, ErrorCarriesNoSecret) {
  StoreFixture fixture({}, {});
  KeyringAfterWrite keyring(fixture.store, "device-id",
                            [](MemoryCredentialStore& inner) { inner.put("registration-secret", "s3cr3t-altered"); });

  const auto result = store_recovered_device_proof(keyring, "new-id", "s3cr3t", "fp-123");

  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message().find("s3cr3t"), std::string::npos);
  EXPECT_EQ(result.error().message().find("fp-123"), std::string::npos);
}

// ---- group deletions ----

struct DeleteCase {
  std::string name;
  Entries entries;
  std::vector<Fault> faults;
  std::string expected_outcome;
  Entries expected_entries;
  std::vector<Call> expected_changes;
  friend void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }
};

class DeleteAccountCredentials : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteAccountCredentials, DeletesTokenThenEmailStoppingAtTheFirstFailure) {
  const DeleteCase& c = GetParam();
  StoreFixture fixture(c.entries, c.faults);

  EXPECT_EQ(outcome(delete_account_credentials(fixture.store)), c.expected_outcome);
  EXPECT_EQ(fixture.held(), c.expected_entries);
  EXPECT_EQ(fixture.writes_and_removals(), c.expected_changes);
}

const Entries account{{"refresh-token", "rt"}, {"account-email", "a@b.c"}, {"device-id", "d"}};
const std::vector<Call> remove_token{{Operation::remove, "refresh-token"}};
const std::vector<Call> remove_token_and_email{{Operation::remove, "refresh-token"},
                                               {Operation::remove, "account-email"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteAccountCredentials,
    ::testing::Values(DeleteCase{"BothStored", account, {}, "ok", {{"device-id", "d"}}, remove_token_and_email},
                      DeleteCase{"NeitherStored", {}, {}, "ok", {}, remove_token_and_email},
                      DeleteCase{"TokenDeleteFailureLeavesTheEmailUntouched",
                                 account,
                                 {{Operation::remove, "refresh-token"}},
                                 "credential: store failed on refresh-token",
                                 account,
                                 remove_token},
                      DeleteCase{"EmailDeleteFailure",
                                 account,
                                 {{Operation::remove, "account-email"}},
                                 "credential: store failed on account-email",
                                 {{"account-email", "a@b.c"}, {"device-id", "d"}},
                                 remove_token_and_email}),
    [](const auto& info) { return info.param.name; });

class DeleteDeviceCredentials : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteDeviceCredentials, DeletesWhatIsPresentStoppingAtTheFirstFailure) {
  const DeleteCase& c = GetParam();
  StoreFixture fixture(c.entries, c.faults);

  EXPECT_EQ(outcome(delete_device_credentials(fixture.store)), c.expected_outcome);
  EXPECT_EQ(fixture.held(), c.expected_entries);
  EXPECT_EQ(fixture.writes_and_removals(), c.expected_changes);
}

const Entries identity_and_account{
    {"device-id", "d"}, {"registration-secret", "s"}, {"device-fingerprint", "f"}, {"refresh-token", "rt"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteDeviceCredentials,
    ::testing::Values(DeleteCase{"AllThree",
                                 identity_and_account,
                                 {},
                                 "ok",
                                 {{"refresh-token", "rt"}},
                                 {{Operation::remove, "device-id"},
                                  {Operation::remove, "registration-secret"},
                                  {Operation::remove, "device-fingerprint"}}},
                      DeleteCase{"OnlyTheFingerprint",
                                 {{"device-fingerprint", ""}},
                                 {},
                                 "ok",
                                 {},
                                 {{Operation::remove, "device-fingerprint"}}},
                      DeleteCase{"ReadFailureLeavesTheRest",
                                 identity_and_account,
                                 {{Operation::read, "registration-secret"}},
                                 "credential: store failed on registration-secret",
                                 {{"registration-secret", "s"}, {"device-fingerprint", "f"}, {"refresh-token", "rt"}},
                                 {{Operation::remove, "device-id"}}},
                      DeleteCase{"DeleteFailureLeavesTheRest",
                                 identity_and_account,
                                 {{Operation::remove, "device-id"}},
                                 "credential: store failed on device-id",
                                 identity_and_account,
                                 {{Operation::remove, "device-id"}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
