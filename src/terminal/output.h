#pragma once

#include <string_view>

#include "core/door_state.h"
#include "terminal/colour.h"

namespace door {

struct Door;

// The local screen gets a copy in local mode and while the operator watches.
bool localCopyWanted(const DoorState& state);
// Writes outText to both sides in the current colour, as a line or left
// open; then runs events.afterOutput (the time checks, once
// the visit clock runs). Events due are served first: a handler that prints
// on its own gets its text out, on a line of its own, before this one.
// How a text ends on both screens: with the line, or with the line left open
// for what follows (a question's answer).
enum class LineEnd { closed, leftOpen };
void emitText(Door& door, std::string_view outText, LineEnd end);
// The colour the next output goes out in.
void useColour(TerminalState& terminal, Colour colour);
// The text as a line in the colour.
void printLine(Door& door, std::string_view text, Colour colour);
// The text as a line in the colour the last output left.
void printLine(Door& door, std::string_view text);
// The text with the line left open, in the colour.
void printPrompt(Door& door, std::string_view text, Colour colour);
// A notice on the caller's line as it stands: mid-answer it follows the
// keys typed, else it is a line of its own.
void printNotice(Door& door, std::string_view text);
// The text as a line in the colour, then the events that came meanwhile.
void printLineAndPoll(Door& door, std::string_view text, Colour colour);

}  // namespace door
