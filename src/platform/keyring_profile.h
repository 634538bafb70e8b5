#pragma once
// The id that binds a development build's keyring items to one profile: a random UUID kept in a
// file of the app's config folder. The file is made once, when absent; deleting the profile
// deletes it, and the next start makes a new id, so the old items are never read again.

#include <filesystem>
#include <string>

#include "lib/expected.h"

namespace brenvoly {

// The id in `folder`/keyring-profile, made (with the folder) when the file is absent. A file that
// cannot be read or holds no id is an error, never replaced: a new id would leave the profile's
// saved sign-in and device behind in the keyring.
expected<std::string, std::string> keyring_profile_id(const std::filesystem::path& folder);

}  // namespace brenvoly
