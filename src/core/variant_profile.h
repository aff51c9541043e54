#pragma once

#include <optional>
#include <string>
#include <vector>

namespace door {

// One line above the menu on the main screen: a colour number to set first,
// or none to keep the colour current at the time.
struct HeadLine {
  std::optional<int> colour;
  std::string text;  // code page 437
};

// The constant texts that tell the two programs apart.
struct VariantProfile {
  std::string title;
  std::string goodbyeText;
  std::string closingPrompt;
  bool yesLeavesDoor = false;
  std::vector<HeadLine> headLines;
  // The program's installed name ("KVRN2"), for --help, --version and the log.
  std::string program;
};

}  // namespace door
