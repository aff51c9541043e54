#pragma once

#include "core/door_state.h"
#include "core/events.h"
#include "core/variant_profile.h"
#include "platform/platform.h"

namespace door {

// Everything one visit works on: the shared state record, the running
// profile, the event state, each layer's own record and the devices
// (door.serial, door.console, ...). Every routine of the door takes it by
// reference.
struct Door : Platform {
  Door(const VariantProfile& profile, const Platform& platform)
      : Platform(platform), profile(profile) {}

  DoorState state;
  const VariantProfile& profile;
  EventState events;
  TerminalState terminal;
  VisitClock visitClock;
  PagerState pager;
};

}  // namespace door
