#pragma once

#include <string>

namespace door {

struct Door;

// The local screen gets a copy when localMode is 1 or sysopDisplay is -1.
bool localCopyWanted(const Door& door);
// Writes outText to both sides as a line (noNewline 0) or open (1), then
// runs events.afterOutput (the time checks, once the visit clock runs).
void emitText(Door& door);
// lineText as a line.
void printLine(Door& door);
// lineText with the line left open.
void printPrompt(Door& door);
// The text as a line in the colour, then the events that came meanwhile.
void showInColour(Door& door, float colour, const std::string& text);

}  // namespace door
