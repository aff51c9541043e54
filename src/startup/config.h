#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/door_state.h"
#include "core/text_file.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace door {

// One item of KVRN.CFG from where the previous one stopped: quoted or
// unquoted, ended by a comma or a line end. Error 62 at the end of the file.
std::string readConfigItem(TextReader& reader);

// How the directory check judges an item of KVRN.CFG. Every kind has its
// case in the check, so an item of a new kind does not build without one.
enum class ConfigItemCheck {
  dropFile,   // the name, and --drop-file in its place
  asWritten,  // the text as it stands
  bbsName,    // the goodbye it makes
  idleLimit,  // minutes, and what a line left unfinished then meets
  allowance,  // minutes in the door
};

// One item of KVRN.CFG: its name as the operator knows it, the field of
// DoorConfig that keeps its text, and how --check judges it. Start-up and
// --check both read KVRN.CFG by this table.
struct ConfigItem {
  const char* name;
  std::string DoorConfig::*text;
  ConfigItemCheck check;
};
inline constexpr ConfigItem kConfigItems[] = {
    {"drop file", &DoorConfig::dropFilePath, ConfigItemCheck::dropFile},
    {"port", &DoorConfig::portName, ConfigItemCheck::asWritten},
    {"BBS name", &DoorConfig::bbsName, ConfigItemCheck::bbsName},
    {"idle limit", &DoorConfig::idleLimitText, ConfigItemCheck::idleLimit},
    {"minutes allowed", &DoorConfig::allowedMinutesText, ConfigItemCheck::allowance},
};
inline constexpr std::size_t kConfigItemCount = std::size(kConfigItems);

// The texts of a set-up file as read, in their order, at most as many as
// the file must hold, and the error that stopped the reading before the
// last of them: error 62 when the file ends first. The text it stopped at
// is the one after those read.
struct SetupTexts {
  std::vector<std::string> texts;
  std::optional<RuntimeError> stop;
};
// KVRN.CFG's items, as many as kConfigItems holds.
SetupTexts readConfigItems(TextReader& reader);
// MAIN.MNU's lines, kMenuFileLines of them.
SetupTexts readMenuFileLines(TextReader& reader);

// The items of KVRN.CFG; the error that stops the reading ends it.
DoorConfig readConfig(Files& files);
// The lines of MAIN.MNU.
MenuText readMenuText(Files& files);

}  // namespace door
