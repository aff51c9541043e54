#pragma once

#include "core/door_state.h"
#include "core/events.h"
#include "core/variant_profile.h"
#include "core/visit_log.h"
#include "core/visit_seconds.h"
#include "platform/platform.h"

namespace door {

// Each layer's own record, declared in its folder: only that layer's
// routines see its fields, and the program's entry keeps them for the visit
// (see program/assembled_door.h).
struct TerminalState;
struct VisitClock;
struct PagerState;
struct LayerRecords {
  TerminalState& terminal;
  VisitClock& visitClock;
  PagerState& pager;
};

// Everything one visit works on: the devices (door.link, door.console,
// ...), what every layer reads (the shared state record and the running
// profile), the event state, the visit's seconds, the visit log and each
// layer's own record. The routines that run the visit as a whole take it by reference;
// a routine that reads two or three values takes those values.
struct Door : Platform, LayerRecords {
  Door(const VariantProfile& profile, const Platform& platform, const LayerRecords& records)
      : Platform(platform), LayerRecords(records), profile(profile) {}

  DoorState state;
  const VariantProfile& profile;
  EventState events;
  VisitSeconds visitSeconds;
  VisitLog visitLog{log, systemLog, console, profile.program, state};
};

}  // namespace door
