#pragma once
// Ends everything a live session left running on this computer, in a fixed order: held
// input released, capture stopped and its thread joined, signalling stopped. Never fails.

#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<void> teardown_live_session(AppHandle& app);

}  // namespace brenvoly
