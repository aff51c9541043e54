#pragma once

#include <time.h>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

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
// The real clock, the default, is read in line: the devices read it for
// every line sent.
class MillisSource {
 public:
  MillisSource() = default;
  template <typename Source>
  requires std::is_invocable_r_v<std::int64_t, Source&> MillisSource(Source source)
      : moved_(std::move(source)) {}

  std::int64_t operator()() const { return moved_ ? moved_() : monotonicMillis(); }

 private:
  std::function<std::int64_t()> moved_;
};

}  // namespace door
