#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace door {

// The configuration read from KVRN.CFG.
struct DoorConfig {
  std::string dropFilePath;
  std::string portName;
  std::string bbsName;
  std::string idleLimitText;
  // The idle limit's minutes as the line editor counts them, read once;
  // none for a text beyond any number, which ends the visit by error 6 at
  // the first line edited.
  std::optional<float> idleLimitMinutes = 0;
  float allowedMinutes = 0;
  std::string allowedMinutesText;  // as KVRN.CFG has it, for what is said of it
};

// The door's Linux options: the program arguments that begin with "--".
struct DoorOptions {
  std::optional<std::string> dropFile;  // --drop-file: in place of KVRN.CFG's first item
  bool utf8 = false;                    // --utf8
  bool help = false;                    // --help
  bool version = false;                 // --version
  std::optional<std::string> logPath;   // --log
  bool resend = false;                  // --resend
  // The other arguments joined by single blanks: what the /C scan reads.
  std::string commandTail;
};

// The lines of MAIN.MNU: the menu's lines, one a service, then the prompts.
inline constexpr std::size_t kMenuLines = 4;
// MAIN.MNU's lines in all: the menu's, the menu prompt and the two
// request questions.
inline constexpr std::size_t kMenuFileLines = kMenuLines + 3;
struct MenuText {
  std::array<std::string, kMenuLines> menuLines;
  std::string menuPrompt;
  std::string fileQuestion;   // the restore request's first question
  std::string extraQuestion;  // its second, whose answer goes with the first
};

// The caller's name without the blanks and zero bytes that pad its field.
inline std::string unpaddedName(const std::string& field) {
  const std::size_t end = field.find_last_not_of(std::string(" \0", 2));
  return field.substr(0, end == std::string::npos ? 0 : end + 1);
}

// What the caller's terminal shows: plain text, or ANSI colour.
enum class Graphics { plain, ansi };

// What the door learns of the caller from the drop file, in the form the
// rest of the door works with.
struct CallerFacts {
  std::string baudText;  // the rate as text; "LOCAL" for a local log-on
  Graphics graphicsMode = Graphics::plain;
  bool sysopDisplay = false;  // the operator watches the conversation
  std::string callerName;     // 25 characters, padded (see unpaddedName)
  // The minutes the BBS still grants, 0 when the caller has none left;
  // nothing when the format has no such field or it holds no number.
  std::optional<float> minutesLeft;
  std::string node;  // the BBS's node number as given; empty when not given
  // The drop file was not there: a record file was made empty, a text
  // file gave nothing.
  bool dropFileMissing = false;
};

// What the visit is about, read at start-up and seen by every layer: the
// options, the set-up files, the caller and the mode. Each layer keeps what
// it alone works with in a record of its own, declared in its folder.
struct DoorState {
  DoorOptions options;
  DoorConfig config;
  MenuText menu;

  // The caller as the drop file gives him, the command line's rate lock
  // applied to the rate.
  CallerFacts caller;

  // Whether the visit runs on the local screen and keyboard alone.
  bool localMode = false;
  // Why the visit runs locally when neither COM0 nor a local log-on asked
  // for it, as the logs say it; empty otherwise.
  std::string localModeReason;
};

}  // namespace door
