#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace door::fakes {

// The caller as the BBS describes them in the drop record.
struct CallerRecord {
  std::string displayFlag = " 0";  // "-1": the operator watches the visit
  bool ansi = false;
  std::string rate = "2400 ";  // five characters, as the BBS writes them
  std::string name = "Ada Lovelace";
};

// The 128-byte drop record.
std::string dropRecord(const CallerRecord& caller);

// The five items of KVRN.CFG.
struct ConfigItems {
  std::string dropFile = "CALLER.DAT";
  std::string port = "COM2";
  std::string bbsName = "Example BBS";
  std::string idleMinutes = "5";
  std::string allowedMinutes = "30";
};

// One item a line, CR LF line ends.
std::string configText(const ConfigItems& items);

// The seven lines of MAIN.MNU. Each menu line holds a word without blanks,
// so the operator's screen can be searched for it however it is drawn.
struct MenuLines {
  std::array<std::string, 7> lines{"  1) HelpText", "  2) FileList", "  3) RestoreFile",
                                   "  4) Goodbye",  "Your choice?",  "File name?",
                                   "Volume?"};
  const std::string& prompt() const { return lines[4]; }
};

std::string menuText(const MenuLines& menu);

// A real file's bytes as they stand; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path);

}  // namespace door::fakes
