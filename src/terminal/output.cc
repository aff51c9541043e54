#include "terminal/output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/carrier.h"
#include "core/door.h"
#include "terminal/colour.h"

namespace door {
namespace {

// The display value as the nearest 32-bit integer; values beyond that range
// are no -1 either.
std::int32_t nearestInt32(float value) {
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return 0;
  // Asked for every line sent; the drop record's values are whole.
  const auto whole = static_cast<std::int32_t>(value);
  if (static_cast<float>(whole) == value) return whole;
  return static_cast<std::int32_t>(std::nearbyint(value));
}

// CR, the reset for an ANSI caller, then LF: the end of every line on the
// caller's side, handed to the link in one piece.
void writeLineEnd(Door& door) {
  const DoorState& s = door.state;
  const std::string_view reset = s.ansiOn == 1 ? std::string_view(s.ansiReset) : "";
  const std::string_view lf = s.lfAfterCr == 1 ? std::string_view(s.lfText) : "";
  std::array<char, 16> end;
  if (1 + reset.size() + lf.size() > end.size()) {
    door.serial.serialWriteLine("");
    door.serial.serialWrite(reset);
    door.serial.serialWrite(lf);
    return;
  }
  // A few bytes, copied one by one rather than through two calls.
  std::size_t length = 0;
  end[length++] = '\r';
  for (const char c : reset) end[length++] = c;
  for (const char c : lf) end[length++] = c;
  door.serial.serialWrite({end.data(), length});
}

void writeOpen(Door& door, const std::string& text) {
  const DoorState& s = door.state;
  if (localCopyWanted(door)) door.console.localPrint(text);
  if (s.localMode == 1) return;
  door.serial.serialWrite(text);
  if (s.ansiOn == 1) door.serial.serialWrite(s.ansiReset);
}

void writeLine(Door& door, const std::string& text) {
  const DoorState& s = door.state;
  if (localCopyWanted(door)) door.console.localPrintLine(text);
  if (s.localMode == 1) return;
  door.serial.serialWrite(text);
  writeLineEnd(door);
}

}  // namespace

bool localCopyWanted(const Door& door) {
  const DoorState& s = door.state;
  if (s.localMode == 1) return true;
  return ~nearestInt32(s.sysopDisplay) == 0;
}

void emitText(Door& door) {
  DoorState& s = door.state;
  // A handler served at this boundary may print on its own (the minutes
  // warning) through outText and noNewline; the text handed in goes out
  // after it, unchanged, and the handler's text gets a line of its own.
  // Moved aside rather than copied: this runs for every line sent.
  std::string text = std::move(s.outText);
  const bool open = s.noNewline == 1;
  s.noNewline = 0;
  pollEvents(door);
  s.outText = std::move(text);

  if (s.ansiOn == 1)
    setColour(door, s.currentColour, s.currentBackground, s.blinkOn, s.brightOn, s.localMode);
  if (open) {
    writeOpen(door, s.outText);
  } else {
    writeLine(door, s.outText);
  }
  // The carrier, then the time checks once the visit clock has started,
  // with one look at the clock after the write.
  if (s.localMode != 1 || door.events.afterOutput != nullptr) {
    const std::int64_t now = door.clock.steadyMillis();
    watchCarrier(door, now);
    if (door.events.afterOutput != nullptr) door.events.afterOutput(door, now);
    door.events.outputMillis = now;
    door.events.outputMillisFresh = true;
  }
}

void printLine(Door& door) {
  door.state.outText = door.state.lineText;
  door.state.noNewline = 0;
  emitText(door);
}

void printPrompt(Door& door) {
  door.state.outText = door.state.lineText;
  door.state.noNewline = 1;
  emitText(door);
}

void showInColour(Door& door, float colour, const std::string& text) {
  door.state.currentColour = colour;
  door.state.lineText = text;
  printLine(door);
  pollEvents(door);
}

}  // namespace door
