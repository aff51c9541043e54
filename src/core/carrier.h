#pragma once

#include <cstdint>

namespace door {

struct Door;

inline constexpr float kCom1StatusPort = 1022;  // 3FE hexadecimal
inline constexpr float kOtherStatusPort = 766;  // 2FE hexadecimal

// The carrier on the port statusPort selects.
bool carrierPresent(Door& door);
// Consulted after every output and on every pass of the line editor.
void watchCarrier(Door& door);
// The same with the steady clock already read.
void watchCarrier(Door& door, std::int64_t nowMillis);

}  // namespace door
