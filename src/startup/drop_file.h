#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace door {

// The kinds of drop file the door reads, told apart by the file's name.
enum class DropFileFormat {
  record,      // the BBS's 128-byte caller record (any other name)
  door32Sys,   // DOOR32.SYS
  doorSys,     // DOOR.SYS, the 52-line form or the short 31-line one
  dorinfoDef,  // DORINFOn.DEF, n from 1 to 9 or A to Z
};

// The format the name after the last '/' picks, letters in any case.
DropFileFormat dropFileFormat(std::string_view path);

// What the door learns of the caller from a drop file, in the form the rest
// of the door works with.
struct DropFileCaller {
  std::string baudText;    // the rate as text; "LOCAL" for a local log-on
  float graphicsMode = 1;  // 2: ANSI, 1: plain text
  float sysopDisplay = 0;  // -1: the operator watches the conversation
  std::string callerName;  // 25 characters
  float minutesLeft = 0;   // the minutes the BBS still grants; 0 when not given
  std::string node;        // the node number as given; empty when not given
};

// The rate text of a text drop file's local log-on: not a number, so the
// door runs in local mode, as for a record whose rate field holds a word.
inline constexpr std::string_view kLocalRateText = "LOCAL";

// Reads the drop file by the format its name picks. A missing file is
// created empty and read as a record of zero bytes, whatever its name. A
// text drop file with too few lines is error 62; every failure names the
// file.
DropFileCaller readDropFile(Files& files, const std::string& path);

}  // namespace door
