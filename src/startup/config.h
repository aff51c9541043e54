#pragma once

#include <array>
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

// KVRN.CFG's items in their order, as the operator knows them.
inline constexpr std::array<const char*, 5> kConfigItemNames = {"drop file", "port", "BBS name",
                                                                "idle limit", "minutes allowed"};

// The texts of a set-up file as read, in their order, at most as many as
// the file must hold, and the error that stopped the reading before the
// last of them: error 62 when the file ends first. The text it stopped at
// is the one after those read.
struct SetupTexts {
  std::vector<std::string> texts;
  std::optional<RuntimeError> stop;
};
// KVRN.CFG's items, as many as kConfigItemNames names.
SetupTexts readConfigItems(TextReader& reader);
// MAIN.MNU's lines, kMenuFileLines of them.
SetupTexts readMenuFileLines(TextReader& reader);

// The items of KVRN.CFG; the error that stops the reading ends it.
DoorConfig readConfig(Files& files);
// The lines of MAIN.MNU.
MenuText readMenuText(Files& files);

}  // namespace door
