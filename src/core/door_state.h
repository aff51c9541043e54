#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace door {

// The configuration read from KVRN.CFG.
struct DoorConfig {
  std::string dropFilePath;
  std::string portName;
  std::string bbsName;
  std::string idleLimitText;
  float allowedMinutes = 0;
};

// The door's Linux options: the program arguments that begin with "--".
struct DoorOptions {
  std::optional<std::string> dropFile;  // --drop-file: in place of KVRN.CFG's first item
  bool utf8 = false;                    // --utf8
  bool help = false;                    // --help
  bool version = false;                 // --version
  bool check = false;                   // --check
  std::optional<std::string> logPath;   // --log
  // The other arguments joined by single blanks: what the /C scan reads.
  std::string commandTail;
};

// The seven lines of MAIN.MNU.
struct MenuText {
  std::string menuLine1;
  std::string menuLine2;
  std::string menuLine3;
  std::string menuLine4;
  std::string menuPrompt;
  std::string requestPrompt1;
  std::string requestPrompt2;
};

// The visit log of --log, and how the visit ended.
struct VisitLogState {
  bool open = false;
  // A fault waits here until the operator's screen can show it; the log's
  // first fault is shown, no later one.
  std::string faultToShow;
  bool faultShown = false;
  // What began the end of the visit ("choice 4", "F8", ...); the first one
  // counts, as a goodbye cut short by the time limit still ended by choice 4.
  std::string endReason;
};

// The caller's name without the blanks and zero bytes that pad its field.
inline std::string unpaddedName(const std::string& field) {
  const std::size_t end = field.find_last_not_of(std::string(" \0", 2));
  return field.substr(0, end == std::string::npos ? 0 : end + 1);
}

// The one program-wide state record. Numbers are single precision; flags
// hold 0 or 1.
struct DoorState {
  std::string title;

  DoorOptions options;
  DoorConfig config;
  MenuText menu;

  // The caller and the line, from the drop record and the command line.
  float lockedRate = 0;
  std::string baudText;
  float graphicsMode = 1;
  float sysopDisplay = 0;
  std::string callerName;  // padded, see unpaddedName
  // The BBS's node number as the drop file gives it; empty when it does not.
  std::string callerNode;

  // The serial link.
  float statusPort = 0;
  std::string commSettings;
  float localMode = 0;
  // The moment the link keeps until which it vouches for the carrier of
  // the port named here (see SerialLink::carrierSureUntil); null for none.
  const std::int64_t* carrierSureUntil = nullptr;
  const std::string* carrierSurePort = nullptr;

  // Line output.
  std::string lineText;
  std::string outText;
  float noNewline = 0;
  float lfAfterCr = 0;
  std::string crText;
  std::string lfText;
  std::string ansiReset;

  // Colour selection.
  std::array<int, 32> colourMap{};
  float currentColour = 0;
  float currentBackground = 0;
  float blinkOn = 0;
  float brightOn = 0;

  // Line editor.
  std::string editBuffer;
  std::string typeAhead;
  float idleDeadline = 0;
  std::string localErase;
  std::string remoteErase;

  // Status line.
  std::string statusTime;

  // Visit clock. Its seconds start at the time of day it was first read
  // (clockStartSeconds, -1 until then, at steady time clockStartMillis)
  // and go on by elapsed time, past midnight too.
  float visitEnd = 0;
  float ansiOn = 0;
  float warnBelow = 0;
  float warningArmed = 0;
  int clockStartSeconds = -1;
  std::int64_t clockStartMillis = 0;
  // False until startVisitClock has run: an F8 during start-up leaves the
  // door by its goodbye, not by a time limit that was never set.
  bool visitClockStarted = false;

  // Text file pager.
  float pagerLineCount = 0;

  VisitLogState visitLog;
};

}  // namespace door
