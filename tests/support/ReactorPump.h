#pragma once

#include <functional>

class BkIOReactor;

// Runs one-pass dispatches until `done` holds; false when `seconds` pass first.
bool PumpUntil(BkIOReactor& reactor, const std::function<bool()>& done, double seconds = 10.0);
