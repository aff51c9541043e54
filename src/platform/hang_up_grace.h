#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace door {

// KVRN_HANGUP_GRACE: how long a batch file may go on after the caller hung
// up, in whole seconds from 0 to a day. The door runs the batch file with
// this grace and the directory check says which one applies.
inline constexpr char kHangUpGraceVariable[] = "KVRN_HANGUP_GRACE";
inline constexpr int kDefaultHangUpGraceSeconds = 300;
inline constexpr int kLongestHangUpGraceSeconds = 86400;

// The seconds the variable's value names; none when it names no whole
// number in the range, and the default then applies.
inline std::optional<int> hangUpGraceSeconds(std::string_view text) {
  int seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
      seconds > kLongestHangUpGraceSeconds) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace door
