#include "terminal/output.h"

#include <cstdint>
#include <string_view>

#include "core/carrier.h"
#include "core/door.h"
#include "terminal/colour.h"

namespace door {
namespace {

// The ANSI caller's colours go back to the terminal's own after each text.
constexpr std::string_view kAnsiReset = "\x1b[0m";

// CR, the reset for an ANSI caller, then LF: the end of every line on the
// caller's side, handed to the link in one piece.
void writeLineEnd(Door& door) {
  door.serial.serialWrite(door.state.ansiOn ? std::string_view("\r\x1b[0m\n") : "\r\n");
}

void writeOpen(Door& door, const std::string& text) {
  const DoorState& s = door.state;
  if (localCopyWanted(door)) door.console.localPrint(text);
  if (s.localMode) return;
  door.serial.serialWrite(text);
  if (s.ansiOn) door.serial.serialWrite(kAnsiReset);
}

void writeLine(Door& door, const std::string& text) {
  const DoorState& s = door.state;
  if (localCopyWanted(door)) door.console.localPrintLine(text);
  if (s.localMode) return;
  door.serial.serialWrite(text);
  writeLineEnd(door);
}

}  // namespace

bool localCopyWanted(const Door& door) {
  return door.state.localMode || door.state.sysopDisplay;
}

void emitText(Door& door) {
  DoorState& s = door.state;
  // A handler served at this boundary may print on its own (the minutes
  // warning) through outText and noNewline; the text handed in goes out
  // after it, unchanged, and the handler's text gets a line of its own.
  // Moved aside rather than copied: this runs for every line sent.
  std::string text = std::move(s.outText);
  const bool open = s.noNewline;
  s.noNewline = false;
  pollEvents(door);
  s.outText = std::move(text);

  if (s.ansiOn) s.currentColour = setColour(door, s.currentColour);
  if (open) {
    writeOpen(door, s.outText);
  } else {
    writeLine(door, s.outText);
  }
  // The carrier, then the time checks once the visit clock has started,
  // with one look at the clock after the write.
  if (!s.localMode || door.events.afterOutput != nullptr) {
    const std::int64_t now = door.clock.steadyMillis();
    watchCarrier(door, now);
    if (door.events.afterOutput != nullptr) door.events.afterOutput(door, now);
    door.events.outputMillis = now;
    door.events.outputMillisFresh = true;
  }
}

void printLine(Door& door) {
  door.state.outText = door.state.lineText;
  door.state.noNewline = false;
  emitText(door);
}

void printPrompt(Door& door) {
  door.state.outText = door.state.lineText;
  door.state.noNewline = true;
  emitText(door);
}

void showInColour(Door& door, float colour, const std::string& text) {
  door.state.currentColour = colour;
  door.state.lineText = text;
  printLine(door);
  pollEvents(door);
}

}  // namespace door
