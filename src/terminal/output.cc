#include "terminal/output.h"

#include <cstdint>
#include <string_view>

#include "core/carrier.h"
#include "core/door.h"
#include "terminal/colour.h"
#include "terminal/terminal_state.h"

namespace door {
namespace {

// The ANSI caller's colours go back to the terminal's own after each text.
constexpr std::string_view kAnsiReset = "\x1b[0m";

// CR, the reset for an ANSI caller, then LF: the end of every line on the
// caller's side, handed to the link in one piece.
void writeLineEnd(CallerLink& link, bool ansiOn) {
  link.write(ansiOn ? std::string_view("\r\x1b[0m\n") : "\r\n");
}

// The text on the operator's screen when he is to see it, and on the
// caller's line unless the visit is local.
void writeOut(Door& door, std::string_view text, LineEnd end) {
  if (localCopyWanted(door.state) && end == LineEnd::closed) door.console.printLine(text);
  if (localCopyWanted(door.state) && end == LineEnd::leftOpen) door.console.print(text);
  if (door.state.localMode) return;
  door.link.write(text);
  if (end == LineEnd::closed) {
    writeLineEnd(door.link, door.terminal.ansiOn);
  } else if (door.terminal.ansiOn) {
    door.link.write(kAnsiReset);
  }
}

}  // namespace

bool localCopyWanted(const DoorState& state) {
  return state.localMode || state.caller.sysopDisplay;
}

void emitText(Door& door, std::string_view outText, LineEnd end) {
  TerminalState& t = door.terminal;
  // Whatever goes out now ends the answer being typed.
  t.answerOpen = false;
  pollEvents(door);

  if (t.ansiOn) t.currentColour = setColour(door, t.currentColour);
  writeOut(door, outText, end);
  // The carrier, then the time checks once the visit clock has started,
  // with one look at the clock after the write.
  if (!door.state.localMode || door.events.afterOutput != nullptr) {
    const std::int64_t now = door.clock.steadyMillis();
    watchCarrier(door, now);
    if (door.events.afterOutput != nullptr) door.events.afterOutput(door, now);
    door.events.outputMillis = now;
    door.events.outputMillisFresh = true;
  }
}

void useColour(TerminalState& terminal, Colour colour) {
  terminal.currentColour = colour;
}

void printLine(Door& door, std::string_view text, Colour colour) {
  door.terminal.currentColour = colour;
  emitText(door, text, LineEnd::closed);
}

void printLine(Door& door, std::string_view text) {
  emitText(door, text, LineEnd::closed);
}

void printPrompt(Door& door, std::string_view text, Colour colour) {
  door.terminal.currentColour = colour;
  emitText(door, text, LineEnd::leftOpen);
}

void printNotice(Door& door, std::string_view text) {
  emitText(door, text, door.terminal.answerOpen ? LineEnd::leftOpen : LineEnd::closed);
}

void printLineAndPoll(Door& door, std::string_view text, Colour colour) {
  printLine(door, text, colour);
  pollEvents(door);
}

}  // namespace door
