#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/door_state.h"
#include "platform/files.h"

namespace door {

// The kinds of drop file the door reads, told apart by the file's name.
enum class DropFileFormat {
  record,      // the BBS's 128-byte caller record (any other name)
  door32Sys,   // DOOR32.SYS
  doorSys,     // DOOR.SYS, the 52-line form or the short 31-line one
  dorinfoDef,  // DORINFOn.DEF, n from 1 to 9 or A to Z
};

// One kind of drop file: how its name is told, how much of it the door
// needs and how it is read. Start-up and the directory check both go by it.
struct DropFileKind {
  DropFileFormat format;
  std::string_view shownAs;  // "DOOR32.SYS format", "128-byte record"
  // Whether a file name (the part after the last '/') is of this kind.
  bool (*namedBy)(std::string_view fileName);
  // A text format's lines that hold the fields taken; 0 for the record.
  std::size_t linesNeeded;
  // The caller from a text format's first linesNeeded lines; none for the
  // record.
  CallerFacts (*fromLines)(const std::vector<std::string>& lines);
};

// The kind the name after the last '/' picks, letters in any case: a text
// format by its name, the record for any other.
const DropFileKind& dropFileKind(std::string_view path);
inline DropFileFormat dropFileFormat(std::string_view path) {
  return dropFileKind(path).format;
}

// The rate text of a text drop file's local log-on: not a number, so the
// door runs in local mode, as for a record whose rate field holds a word.
inline constexpr std::string_view kLocalRateText = "LOCAL";

// Reads the drop file by the kind its name picks. A missing record is
// created empty and read as zero bytes. A missing text drop file is never
// made: it reads as the empty record would, and nothing is left behind. A
// text drop file with too few lines is error 62; every failure names the
// file.
CallerFacts readDropFile(Files& files, const std::string& path);

}  // namespace door
