#pragma once

#include <string>

#include "core/text_file.h"

namespace door {

struct Door;

// One item of KVRN.CFG from where the previous one stopped: quoted or
// unquoted, ended by a comma or a line end. Error 62 at the end of the file.
std::string readConfigItem(TextReader& reader);

// Reads the five items of KVRN.CFG into DoorConfig.
void readConfig(Door& door);
// Reads the seven lines of MAIN.MNU into MenuText.
void readMenuText(Door& door);

}  // namespace door
