#include "core/minute_limits.h"

#include <algorithm>

#include "core/numbers.h"
#include "platform/errors.h"

namespace door {
namespace {

enum class Minutes { positive, zero, noNumber, negative, beyondAnyNumber };

Minutes minutesIn(std::string_view text) {
  float value = 0;
  try {
    value = numericValue(text);
  } catch (const RuntimeError&) {
    return Minutes::beyondAnyNumber;
  }
  if (value > 0) return Minutes::positive;
  if (value < 0) return Minutes::negative;
  // "abc" reads as 0 just as "0" does, but the operator meant no 0.
  const bool digit =
      std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digit ? Minutes::zero : Minutes::noNumber;
}

// What a text of minutes that gives no usable limit comes to, with what
// the visit then does; "" for a usable one.
std::string minutesProblem(std::string_view text, const char* whatFollows,
                           const char* beyondAnyNumber) {
  switch (minutesIn(text)) {
    case Minutes::positive:
      return "";
    case Minutes::zero:
      return std::string(" is 0 minutes") + whatFollows;
    case Minutes::noNumber:
      return std::string(" is no number, so 0 minutes") + whatFollows;
    case Minutes::negative:
      return std::string(" is below 0 minutes") + whatFollows;
    case Minutes::beyondAnyNumber:
      break;
  }
  return beyondAnyNumber;
}

}  // namespace

std::string idleLimitProblem(std::string_view text) {
  return minutesProblem(
      text,
      ": a remote caller is logged off at the first prompt, within a second, "
      "before he can answer",
      " is beyond any number: a visit ends at its first prompt, silently (error 6)");
}

std::string allowanceProblem(std::string_view text) {
  return minutesProblem(
      text, ": the caller has no time, a visit ends during the main screen without the goodbye",
      " is beyond any number: the door ends at start-up (error 6)");
}

}  // namespace door
