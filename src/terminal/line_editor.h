#pragma once

#include <string>
#include <string_view>

namespace door {

struct Door;

// Edits one line and returns it at Enter. Ends the door when a remote
// caller leaves the line unfinished past the idle limit.
std::string editLine(Door& door);
// The question in the colour with the line left open, then the answer
// read; events are served after each.
std::string ask(Door& door, float colour, std::string_view question);

}  // namespace door
