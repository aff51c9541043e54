#pragma once

namespace door {

struct Door;

// Goodbye, three seconds, end. Never returns.
[[noreturn]] void leaveDoor(Door& door);

}  // namespace door
