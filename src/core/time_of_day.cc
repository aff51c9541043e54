#include "core/time_of_day.h"

#include <cctype>
#include <string>

#include "core/door.h"

namespace door {
namespace {

constexpr int kSecondsPerDay = 86400;
// A reading that falls back by more than this is taken as midnight passed;
// a smaller step back is the clock being set right.
constexpr int kMidnightFallBack = kSecondsPerDay / 2;

int twoDigits(const std::string& text, std::size_t at) {
  int value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    const bool digit = i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    value = value * 10 + (digit ? text[i] - '0' : 0);
  }
  return value;
}

}  // namespace

float secondsOfDay(Door& door) {
  const std::string text = door.clock.clockText();
  const int reading = twoDigits(text, 0) * 3600 + twoDigits(text, 3) * 60 + twoDigits(text, 6);
  DoorState& s = door.state;
  if (s.lastClockSeconds >= 0 && s.lastClockSeconds - reading > kMidnightFallBack) ++s.clockDays;
  s.lastClockSeconds = reading;
  return static_cast<float>(s.clockDays * kSecondsPerDay + reading);
}

}  // namespace door
