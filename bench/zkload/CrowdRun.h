#pragma once

#include "LoadOptions.h"

#include <ostream>

// The crowd load: a far player walks alone while the crowd of options.clients joins one spot at
// once, and, once every member has seen every other, leaves at once. Prints one line a second,
// then the times to settle and to drain and the far player's waits over the whole. True when
// both came within the time-out and nothing was lost.
bool RunCrowd(const LoadOptions& options, std::ostream& out);

// The flood load: a far player walks alone beside a crowd of options.clients at one spot while
// one client teleports between the crowd and an empty corner as fast as it can send, for
// options.measureSeconds. Prints one line a second, then the flood's rate and the far player's
// waits during it. True when the crowd settled and nothing was lost.
bool RunFlood(const LoadOptions& options, std::ostream& out);
