#include "menu/text_pager.h"

#include <cmath>
#include <memory>
#include <string>

#include "core/door.h"
#include "core/text_file.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"
#include "terminal/status_line.h"

namespace door {
namespace {

constexpr int kPageLines = 23;

// The count is a whole number below 2^24, where a single holds every whole
// number exactly, so the remainder is taken on integers; beyond that the
// count no longer grows and the float remainder decides.
bool pauseDue(const DoorState& state) {
  const float count = state.pagerLineCount;
  if (count >= 0 && count < 16777216.0f && count == std::trunc(count)) {
    return static_cast<long>(count) % kPageLines == 0;
  }
  return std::fmod(count, static_cast<float>(kPageLines)) == 0;
}

// The pause at the end of a page; true when the caller asks to stop.
bool callerStops(Door& door) {
  door.state.currentColour = 7;
  drawStatusLine(door);
  pollEvents(door);
  ask(door, 7, "<Enter> Or <S> For Stop?>");
  return door.state.lineText == "S" || door.state.lineText == "s";
}

}  // namespace

void showTextFile(Door& door) {
  const std::string name = door.state.lineText == "2" ? "files.lst" : "HELP.INF";
  // Closed on every way out, a stop at a pause and an error alike.
  const std::unique_ptr<InputFile> file = door.files.openForReading(name);
  TextReader reader(*file);
  pollEvents(door);
  while (!reader.atEnd()) {
    reader.readLine(door.state.lineText);
    door.state.currentColour = 6;
    // Events are served as the line goes out, and again as the next one
    // does; a pause serves them before it draws the status line.
    printLine(door);
    door.state.pagerLineCount += 1;
    if (!pauseDue(door.state)) continue;
    pollEvents(door);
    if (callerStops(door)) return;
  }
}

}  // namespace door
