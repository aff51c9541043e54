#include "core/visit_seconds.h"

#include <algorithm>
#include <cmath>

namespace door {

float VisitSeconds::now(Clock& clock) {
  const std::int64_t now = clock.steadyMillis();
  if (startSeconds_ < 0) {
    startSeconds_ = clock.secondsOfDay();
    startMillis_ = now;
  }
  // Whole seconds as the steady clock counts them, the way a clock's
  // seconds hand moves.
  const std::int64_t elapsed = now / 1000 - startMillis_ / 1000;
  return static_cast<float>(startSeconds_ + elapsed);
}

std::int64_t VisitSeconds::steadyMillisPast(float seconds) const {
  // The whole steady seconds the count has to reach to pass the seconds;
  // beyond a century nothing is ever past.
  constexpr double kCentury = 100.0 * 365 * 86400;
  const double count = std::floor(double{seconds} - startSeconds_) + 1;
  const auto whole = static_cast<std::int64_t>(std::clamp(count, 0.0, kCentury));
  return (startMillis_ / 1000 + whole) * 1000;
}

}  // namespace door
