#pragma once

#include <time.h>

#include <cstdint>
#include <functional>

namespace door {

// Milliseconds on a clock that never jumps. The door reads it several times
// for every line it sends; the coarse clock is read in a fraction of the
// time and is exact to a few milliseconds, which all of its timings allow.
inline std::int64_t monotonicMillis() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Where a device reads that clock; a test hands in a time it moves itself.
using MillisSource = std::function<std::int64_t()>;

}  // namespace door
