#include "core/visit_seconds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/door.h"

namespace door {
namespace {

int twoDigits(const std::string& text, std::size_t at) {
  int value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    const bool digit = i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    value = value * 10 + (digit ? text[i] - '0' : 0);
  }
  return value;
}

}  // namespace

float visitSeconds(Door& door) {
  VisitClock& c = door.visitClock;
  const std::int64_t now = door.clock.steadyMillis();
  if (c.startSeconds < 0) {
    const std::string text = door.clock.clockText();
    c.startSeconds = twoDigits(text, 0) * 3600 + twoDigits(text, 3) * 60 + twoDigits(text, 6);
    c.startMillis = now;
  }
  // Whole seconds as the steady clock counts them, the way a clock's
  // seconds hand moves.
  const std::int64_t elapsed = now / 1000 - c.startMillis / 1000;
  return static_cast<float>(c.startSeconds + elapsed);
}

std::int64_t steadyMillisPast(const Door& door, float seconds) {
  const VisitClock& c = door.visitClock;
  // The whole steady seconds visitSeconds has to count to pass the seconds;
  // beyond a century nothing is ever past.
  constexpr double kCentury = 100.0 * 365 * 86400;
  const double count = std::floor(double{seconds} - c.startSeconds) + 1;
  const auto whole = static_cast<std::int64_t>(std::clamp(count, 0.0, kCentury));
  return (c.startMillis / 1000 + whole) * 1000;
}

}  // namespace door
