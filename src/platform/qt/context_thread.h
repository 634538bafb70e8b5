#pragma once
// Builds the application context on a thread of its own with an 8 MiB stack and waits for it.

#include "platform/qt/app_context.h"

namespace brenvoly {

inline constexpr std::size_t context_thread_stack_bytes = 8 * 1024 * 1024;

// Ends the process (fatal_error) when the thread cannot be created or the build throws.
AppContext build_app_context_on_thread(const AssetTable& assets);

}  // namespace brenvoly
