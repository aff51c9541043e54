#pragma once

#include <array>
#include <string>

#include "core/door_state.h"
#include "core/text_file.h"
#include "platform/files.h"

namespace door {

// One item of KVRN.CFG from where the previous one stopped: quoted or
// unquoted, ended by a comma or a line end. Error 62 at the end of the file.
std::string readConfigItem(TextReader& reader);

// KVRN.CFG's items in their order, as the operator knows them.
inline constexpr std::array<const char*, 5> kConfigItemNames = {"drop file", "port", "BBS name",
                                                                "idle limit", "minutes allowed"};

// The five items of KVRN.CFG.
DoorConfig readConfig(Files& files);
// The seven lines of MAIN.MNU.
MenuText readMenuText(Files& files);

}  // namespace door
