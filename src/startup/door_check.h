#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/variant_profile.h"
#include "platform/caller_link.h"
#include "platform/files.h"
#include "platform/setup_facts.h"

namespace door {

// One line of a door directory's check.
struct CheckLine {
  enum class Verdict { ok, missing, wrong };
  Verdict verdict = Verdict::ok;
  std::string text;  // UTF-8; what came from a file shown by its glyphs
};

// What the check looks at: the door directory's files, the port (asked
// without opening the link) and the rest of the machine.
struct CheckDevices {
  Files& files;
  CallerLink& link;
  SetupFacts& facts;
};

// True when the arguments ask for the check, whatever else they hold.
bool checkAsked(const std::vector<std::string>& arguments);

// Looks at the door directory as a visit started there with these
// arguments would find it, and sends the caller nothing: the options, each
// KVRN.CFG item, MAIN.MNU, the drop file, the port, local or remote mode,
// HELP.INF, files.lst, KVRN3.BAT and its interpreter, and whether the
// directory takes PENDQ.DAT. One line an item; no file is created.
std::vector<CheckLine> checkDoorDirectory(const VariantProfile& profile,
                                          const std::vector<std::string>& arguments,
                                          const CheckDevices& devices);

// The lines as printed, a verdict column first ("ok", "missing", "wrong").
std::string checkReportText(const std::vector<CheckLine>& lines);

// 0 when every line is ok, 1 otherwise.
int checkExitStatus(const std::vector<CheckLine>& lines);

// The exit status of the check when it fails on the way: something is
// wrong, as with a line that is not ok.
constexpr int kCheckFailedStatus = 1;

// The check as --check runs it: the report handed to print (false when it
// could not be written, which ends with kCheckFailedStatus), then the
// status checkExitStatus gives.
int printCheck(const VariantProfile& profile, const std::vector<std::string>& arguments,
               const CheckDevices& devices, const std::function<bool(const std::string&)>& print);

}  // namespace door
