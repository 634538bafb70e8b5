#pragma once
// Where a pointer move lands: a fraction of one monitor turned into the absolute position
// across the virtual screen that the injector takes.

#include "control/control_event.h"
#include "control/input_sink.h"

namespace brenvoly {

// x and y must be finite and within 0..1 ("invalid pointer coordinates"); the virtual
// screen must be at least 2 pixels each way ("invalid virtual desktop geometry"). Each
// axis is rounded half away from zero and clamped to 0..65535.
expected<PointerMotion, AppError> place_pointer(const PointerMove& move, const MonitorInfo& monitor,
                                                const VirtualScreen& screen);

}  // namespace brenvoly
