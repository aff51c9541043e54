#pragma once

#include "core/door.h"
#include "menu/pager_state.h"
#include "terminal/terminal_state.h"
#include "timing/visit_clock_state.h"

namespace door {

// A door with each layer's record beside it, for the length of one visit.
struct AssembledDoor {
  AssembledDoor(const VariantProfile& profile, const Platform& platform)
      : door(profile, platform, {terminal, visitClock, pager}) {}
  AssembledDoor(const AssembledDoor&) = delete;
  AssembledDoor& operator=(const AssembledDoor&) = delete;

  TerminalState terminal;
  VisitClock visitClock;
  PagerState pager;
  Door door;
};

}  // namespace door
