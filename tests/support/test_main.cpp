#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/scoped_env.h"

namespace {

// Every test program runs on a scratch profile: HOME and the XDG folders point into a temporary
// folder, and anything left there fails the run, since on the real profile it would have landed
// in the developer's own folders. A test that keeps per-user files makes its own
// ScopedUserFolders.
class ScratchProfile : public ::testing::Environment {
 public:
  void SetUp() override { folders_.emplace(); }

  void TearDown() override {
    std::string written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folders_->root())) {
      if (entry.path() != folders_->home()) written += "\n  " + entry.path().string();
    }
    EXPECT_TRUE(written.empty()) << "a test wrote into the user's own folders:" << written;
    folders_.reset();
  }

 private:
  std::optional<brenvoly::ScopedUserFolders> folders_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ScratchProfile);
  return RUN_ALL_TESTS();
}
