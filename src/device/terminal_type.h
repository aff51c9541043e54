#pragma once

#include <string_view>

namespace door {

// Whether the door draws its screen (cursor positions, colours, a scrolling
// region) on a terminal of this type, the TERM variable: the ANSI and VT
// terminals in use today, by family name, such as xterm-256color,
// screen.linux or vt220. Null (TERM unset), "dumb" and every other type get
// plain text lines.
bool drawsScreens(const char* terminalType);

}  // namespace door
