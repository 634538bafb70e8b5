#pragma once
// Reading back the runtime diagnostics log that the code under test wrote, one JSON object
// per record. Use it inside ScopedUserFolders so that the log is the test's own.

#include <nlohmann/json.hpp>
#include <vector>

namespace brenvoly {

// Every record in the current logs folder's runtime log, in order; empty when there is none.
std::vector<nlohmann::json> read_runtime_diagnostic_records();

}  // namespace brenvoly
