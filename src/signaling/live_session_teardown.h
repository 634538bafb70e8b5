#pragma once
// Ends everything a live session left running on this computer, in a fixed order: held
// input released, capture stopped and its thread joined, signalling stopped, and input
// released again for what slipped in before the stop. Never fails.

#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<void> teardown_live_session(AppHandle& app);

}  // namespace brenvoly
