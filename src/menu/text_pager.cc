#include "menu/text_pager.h"

#include <cmath>
#include <memory>
#include <string>

#include "core/door.h"
#include "core/text_file.h"
#include "menu/pager_state.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"
#include "terminal/status_line.h"

namespace door {
namespace {

constexpr int kPageLines = 23;

// The count is a whole number below 2^24, where a single holds every whole
// number exactly, so the remainder is taken on integers; beyond that the
// count no longer grows and the float remainder decides.
bool pauseDue(const PagerState& pager) {
  const float count = pager.lineCount;
  if (count >= 0 && count < 16777216.0f && count == std::trunc(count)) {
    return static_cast<long>(count) % kPageLines == 0;
  }
  return std::fmod(count, static_cast<float>(kPageLines)) == 0;
}

// The pause at the end of a page; true when the caller asks to stop.
bool callerStops(Door& door) {
  // A warning served before the question comes in the question's colour.
  useColour(door.terminal, kWhite);
  drawStatusLine(door);
  pollEvents(door);
  const std::string answer = ask(door, kWhite, "<Enter> Or <S> For Stop?>");
  return answer == "S" || answer == "s";
}

}  // namespace

void showTextFile(Door& door, const std::string& file) {
  // Closed on every way out, a stop at a pause and an error alike.
  const std::unique_ptr<InputFile> input = door.files.openForReading(file);
  TextReader reader(*input);
  pollEvents(door);
  // One buffer for every line: a paged file may hold hundreds of thousands.
  std::string line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    // Events are served as the line goes out, and again as the next one
    // does; a pause serves them before it draws the status line.
    printLine(door, line, kCyan);
    door.pager.lineCount += 1;
    if (!pauseDue(door.pager)) continue;
    pollEvents(door);
    if (callerStops(door)) return;
  }
}

}  // namespace door
