#pragma once

#include <functional>
#include <string>

#include "platform/errors.h"

namespace door {

struct Door;

// The one-line local report for an error (codes other than 57 and 6).
std::string errorReport(const RuntimeError& error);
// The error trap: reports where it must, then ends the visit.
[[noreturn]] void onRuntimeError(Door& door, const RuntimeError& error);
// The program's last trap, around everything the visit's own trap does not
// see: building the devices (program builds them and runs the visit on
// them) and giving them back. Whatever fails there, however early, ends the
// program with failedStatus (0 for a visit, which gives the caller back
// to the BBS) and its one-line report handed to reportLine, after the
// devices are given back.
int runTrapped(const std::function<int()>& program,
               const std::function<void(const std::string&)>& reportLine, int failedStatus = 0);

}  // namespace door
