#pragma once

#include <string>
#include <string_view>

namespace door {

// The operator's copy as plain UTF-8 lines, for a console that is no
// terminal: no positions, no colours, every byte by its glyph.
class PlainTextLines {
 public:
  // A line that never ends is cut at this many characters.
  static constexpr std::size_t kLongestLine = 1024;

  // Adds code page 437 text. LF ends the line, CR is dropped, code 29 takes
  // back the last character.
  void print(std::string_view text);
  void endLine();
  // Blanks up to the column; ends the line first when it is already past it.
  void padTo(int column);
  // The lines finished so far, each with its "\n"; they are handed out once.
  std::string takeFinished();
  // For a terminal someone watches: what is new since the last take, the
  // unfinished line's text included (a prompt shows before it is
  // answered). A character taken back after it was handed out comes as
  // BS, blank, BS.
  std::string takeTyped();
  // Everything, the unfinished line ended too.
  std::string takeAll();

 private:
  void put(unsigned char character);

  std::string line_;           // code page 437
  std::size_t handedOut_ = 0;  // characters of line_ already taken
  std::string finished_;
};

}  // namespace door
