#pragma once

#include <string>

#include "core/door_state.h"
#include "core/text_file.h"
#include "platform/files.h"

namespace door {

// One item of KVRN.CFG from where the previous one stopped: quoted or
// unquoted, ended by a comma or a line end. Error 62 at the end of the file.
std::string readConfigItem(TextReader& reader);
// One line of MAIN.MNU. Unlike other text files, a CR right after a stray LF
// (one not preceded by a CR) stays in the line. Error 62 at the end.
std::string readMenuLine(TextReader& reader);

// The five items of KVRN.CFG.
DoorConfig readConfig(Files& files);
// The seven lines of MAIN.MNU.
MenuText readMenuText(Files& files);

}  // namespace door
