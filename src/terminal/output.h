#pragma once

#include <string>

namespace door {

struct Door;

// The local screen gets a copy in local mode and while the operator watches.
bool localCopyWanted(const Door& door);
// Writes outText to both sides as a line, or open when noNewline is set, then
// runs events.afterOutput (the time checks, once the visit clock runs).
void emitText(Door& door);
// lineText as a line.
void printLine(Door& door);
// lineText with the line left open.
void printPrompt(Door& door);
// The text as a line in the colour, then the events that came meanwhile.
void showInColour(Door& door, float colour, const std::string& text);

}  // namespace door
