#pragma once

namespace door {

struct Door;

inline constexpr float kCom1StatusPort = 1022;  // 3FE hexadecimal
inline constexpr float kOtherStatusPort = 766;  // 2FE hexadecimal

// The carrier on the port statusPort selects.
bool carrierPresent(Door& door);
// Consulted after every output and on every pass of the line editor.
void watchCarrier(Door& door);

}  // namespace door
