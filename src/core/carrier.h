#pragma once

#include <cstdint>

namespace door {

struct Door;

// Consulted after every output and on every pass of the line editor.
void watchCarrier(Door& door);
// The same with the steady clock already read.
void watchCarrier(Door& door, std::int64_t nowMillis);

}  // namespace door
