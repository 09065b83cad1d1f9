#pragma once

#include <cstddef>
#include <cstdint>

// A broken invariant inside a fuzz target: reports it and aborts, which libFuzzer and the replay
// runner both count as a finding.
[[noreturn]] void BkFuzzFail(const char* expression, const char* file, int line);

#define BK_FUZZ_CHECK(cond) ((cond) ? static_cast<void>(0) : BkFuzzFail(#cond, __FILE__, __LINE__))

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
