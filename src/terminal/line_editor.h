#pragma once

#include <string>

namespace door {

struct Door;

// Edits one line into editBuffer; returns at Enter. Ends the door when a
// remote caller leaves the line unfinished past the idle limit.
void editLine(Door& door);
// editLine, then the line in lineText.
void readLine(Door& door);
// The question in the colour with the line left open, then the answer read
// into lineText; events are served after each.
void ask(Door& door, float colour, const std::string& question);

}  // namespace door
