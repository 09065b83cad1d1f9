#pragma once

#include "LoadOptions.h"
#include "LoadReport.h"

#include <ostream>

// Runs the load as the options say, printing one line a second and the summary to `out`.
// False when the load threads could not be set up.
bool RunLoad(const LoadOptions& options, std::ostream& out, LoadSummary* summary);
