#pragma once
// The runtime diagnostics log: one cleaned JSON record per line in
// <logs folder>/remote-runtime-diagnostic.log, appended and never read back.

#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace brenvoly {

// The source of the records that the back end writes itself; the front end's are "frontend".
inline constexpr std::string_view native_diagnostic_source = "native";

inline constexpr std::string_view runtime_diagnostic_file_name = "remote-runtime-diagnostic.log";

// Cleans the inputs and appends one record. Never fails the caller: when no logs folder can
// be named, or the folder, the file or the write fails, the record is silently lost.
void record_runtime_diagnostic(std::string_view source, std::string_view stage,
                               std::optional<std::string_view> session_id, nlohmann::json details) noexcept;

// The record's line as it is appended: compact JSON with sorted keys and a final line feed.
std::string runtime_diagnostic_line(std::chrono::system_clock::time_point moment, std::string_view source,
                                    std::string_view stage, std::optional<std::string_view> session_id,
                                    nlohmann::json details);

}  // namespace brenvoly
