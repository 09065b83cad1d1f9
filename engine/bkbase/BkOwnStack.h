#pragma once

#include <cstddef>
#include <functional>

// Runs work to its end on a thread of its own with a stack of stackSize bytes (at least the
// system's minimum), for work whose depth of recursion its input decides. The stack is reserved,
// not filled: only the pages the work reaches are used. work must not throw. False, without
// running it, when no such thread can be made.
bool BkRunOnOwnStack(std::size_t stackSize, const std::function<void()>& work);
