#include "menu/main_menu.h"

#include <string>

#include "core/door.h"
#include "core/visit_log.h"
#include "menu/restore_request.h"
#include "menu/text_pager.h"
#include "terminal/leave_door.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"
#include "terminal/status_line.h"
#include "timing/visit_clock.h"

namespace door {
namespace {

void showHeadLines(Door& door) {
  for (const HeadLine& line : door.profile.headLines) {
    // A line without a colour of its own keeps whatever the last output left.
    const float colour = line.colour ? static_cast<float>(*line.colour) : door.state.currentColour;
    showInColour(door, colour, line.text);
  }
}

void showMenu(Door& door) {
  const MenuText& menu = door.state.menu;
  showInColour(door, 3, menu.menuLine1);
  showInColour(door, 1, menu.menuLine2);
  showInColour(door, 7, menu.menuLine3);
  showInColour(door, 4, menu.menuLine4);
  showInColour(door, 1, "    ");
}

// The choice is compared whole: " 1", "1 " and "01" are no choice at all.
void carryOut(Door& door) {
  const std::string& choice = door.state.lineText;
  if (choice == "1" || choice == "2") {
    showTextFile(door);
  } else if (choice == "3") {
    takeRestoreRequest(door);
  } else if (choice == "4") {
    noteVisitEnd(door, "choice 4");
    leaveDoor(door);
  }
}

// Every service returns here, so a pass leaves nothing behind for the next.
void runMenuPass(Door& door) {
  armTimer(door, 1, onClockTick);
  pollEvents(door);
  drawStatusLine(door);
  showVisitLogFault(door);
  pollEvents(door);
  showHeadLines(door);
  showMenu(door);
  ask(door, 1, door.state.menu.menuPrompt + " ");
  carryOut(door);
  pollEvents(door);
}

}  // namespace

void runMainMenu(Door& door) {
  for (;;) runMenuPass(door);
}

}  // namespace door
