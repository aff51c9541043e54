#include "menu/main_menu.h"

#include <iterator>
#include <string>
#include <string_view>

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
    if (line.colour) {
      printLineAndPoll(door, line.text, Colour{static_cast<float>(*line.colour)});
    } else {
      printLine(door, line.text);
      pollEvents(door);
    }
  }
}

void showHelp(Door& door) {
  showTextFile(door, "HELP.INF");
}

void showFileList(Door& door) {
  showTextFile(door, "files.lst");
}

void leaveByChoice(Door& door) {
  door.visitLog.noteEnd("choice 4");
  leaveDoor(door);
}

// The services, one a line of MAIN.MNU's menu in its order: the answer
// that picks it, its line's colour and what it does.
struct MenuService {
  std::string_view choice;
  Colour lineColour;
  void (*action)(Door&);
};
constexpr MenuService kServices[] = {
    {"1", kBrown, showHelp},
    {"2", kRed, showFileList},
    {"3", kWhite, takeRestoreRequest},
    {"4", kBlue, leaveByChoice},
};
static_assert(std::size(kServices) == kMenuLines, "one menu line a service");

void showMenu(Door& door) {
  const MenuText& menu = door.state.menu;
  for (std::size_t i = 0; i < kMenuLines; ++i) {
    printLineAndPoll(door, menu.menuLines[i], kServices[i].lineColour);
  }
  printLineAndPoll(door, "    ", kRed);
}

// The choice is compared whole: " 1", "1 " and "01" are no choice at all.
void carryOut(Door& door, const std::string& choice) {
  for (const MenuService& service : kServices) {
    if (choice == service.choice) {
      service.action(door);
      return;
    }
  }
}

// Every service returns here, so a pass leaves nothing behind for the next.
void runMenuPass(Door& door) {
  armTimer(door.events, door.clock, 1, onClockTick);
  pollEvents(door);
  drawStatusLine(door);
  door.visitLog.showFault();
  pollEvents(door);
  showHeadLines(door);
  showMenu(door);
  carryOut(door, ask(door, kRed, door.state.menu.menuPrompt + " "));
  pollEvents(door);
}

}  // namespace

void runMainMenu(Door& door) {
  for (;;) runMenuPass(door);
}

}  // namespace door
