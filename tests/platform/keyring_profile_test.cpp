#include "platform/keyring_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iterator>
#include <string>

#include "support/file_bytes.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

namespace fs = std::filesystem;

// The id the folder holds or now holds; a failure is reported and gives an empty text.
std::string id_in(const fs::path& folder) {
  const auto id = keyring_profile_id(folder);
  EXPECT_TRUE(id) << id.error();
  return id ? *id : std::string();
}

TEST(KeyringProfile, IsMadeOnceAndNewAfterTheProfileFolderIsDeleted) {
  TempFolder scratch;
  const fs::path folder = scratch.path() / "profile/config/com.halvorinex.remote";
  const fs::path file = folder / "keyring-profile";

  const std::string first = id_in(folder);
  EXPECT_EQ(first.size(), 36u) << first;
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef-"), std::string::npos) << first;
  EXPECT_EQ(read_bytes(file), first + "\n");
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a draft was left behind";

  EXPECT_EQ(id_in(folder), first) << "read back, not made again";

  fs::remove_all(scratch.path() / "profile");
  const std::string after_deletion = id_in(folder);
  EXPECT_FALSE(after_deletion.empty());
  EXPECT_NE(after_deletion, first);
  EXPECT_EQ(id_in(folder), after_deletion);
}

// A damaged file is reported and kept: a new id in its place would lose the profile's sign-in.
TEST(KeyringProfile, DamagedFileIsAnErrorAndStaysAsItWas) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"cut short", "3f1c2a9e-7b4d-4e8f-9a6b-2c5d8e1f"},
      {"upper case", "3F1C2A9E-7B4D-4E8F-9A6B-2C5D8E1F4A7B\n"},
      {"more than the id", "3f1c2a9e-7b4d-4e8f-9a6b-2c5d8e1f4a7b\nmore\n"},
      {"two line ends", "3f1c2a9e-7b4d-4e8f-9a6b-2c5d8e1f4a7b\n\n"},
  };
  for (const auto& damaged : cases) {
    TempFolder folder;
    const fs::path file = folder.path() / "keyring-profile";
    write_bytes(file, damaged.content);

    const auto id = keyring_profile_id(folder.path());
    ASSERT_FALSE(id) << damaged.name << " read as " << *id;
    EXPECT_EQ(id.error(), "the keyring profile file " + file.string() +
                              " holds no profile id; restore it, or delete the whole profile folder to start afresh")
        << damaged.name;
    EXPECT_EQ(read_bytes(file), damaged.content) << damaged.name;
  }
}

TEST(KeyringProfile, UnreadableFileIsAnError) {
  TempFolder folder;
  const fs::path file = folder.path() / "keyring-profile";
  fs::create_directory(file);  // as root, permissions would not stop the read

  const auto id = keyring_profile_id(folder.path());
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error(), "the keyring profile file " + file.string() +
                            " cannot be read (Is a directory); restore it, or delete the whole profile folder to start "
                            "afresh");
  EXPECT_TRUE(fs::is_directory(file));
}

TEST(KeyringProfile, FolderThatCannotBeMadeIsAnError) {
  TempFolder scratch;
  write_bytes(scratch.path() / "config", "a file where the folder goes");
  const fs::path folder = scratch.path() / "config/com.halvorinex.remote";

  const auto id = keyring_profile_id(folder);
  ASSERT_FALSE(id);
  EXPECT_TRUE(id.error().starts_with("the keyring profile file " + (folder / "keyring-profile").string() +
                                     " cannot be made (folder: "))
      << id.error();
}

}  // namespace
}  // namespace brenvoly
