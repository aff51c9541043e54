#pragma once

#include <map>
#include <string>

#include "fakes/door_files.h"

namespace door {
struct VariantProfile;
}

namespace door::e2e {

using fakes::CallerRecord;
using fakes::ConfigItems;
using fakes::configText;
using fakes::dropRecord;
using fakes::fileText;
using fakes::MenuLines;
using fakes::menuText;

// The batch file the operator provides: it records its arguments, one a
// line in brackets, in ARGS.TXT, and says so on its output.
inline constexpr const char* kRecordingBatch =
    "for word in \"$@\"; do printf '[%s]\\n' \"$word\"; done > ARGS.TXT\n"
    "echo BatchRecorded\n";

// A whole door directory: configuration, menu, drop record, the two text
// files and the batch file.
struct VisitFiles {
  ConfigItems config;
  MenuLines menu;
  CallerRecord caller;
  std::string help = "Help line one\r\nHelp line two\r\n";
  std::string fileList = "GAME.ZIP  Archive of games\r\n";
};

std::map<std::string, std::string> doorFiles(const VisitFiles& visit);

// Lines "name NNNNN" with CR LF ends, numbered from 1.
std::string numberedLines(const std::string& name, int count);

}  // namespace door::e2e
