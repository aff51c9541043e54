#pragma once

#include <string_view>

namespace door {

// The operator's screen: 25 rows of 80 columns of code page 437 characters
// with PC attributes. Rows 1 to 24 scroll; row 25 stands apart. Code 29
// moves the cursor one column left (from column 1 to the end of the row
// above).
class Console {
 public:
  virtual ~Console() = default;
  // Writes the text at the cursor in the current colours.
  virtual void print(std::string_view text) = 0;
  // Writes the text, then ends the line (column 1 of the next row; the text
  // area scrolls when the cursor is on row 24 or 25).
  virtual void printLine(std::string_view text) = 0;
  // PC attributes: 0 to 15 colours, 16 to 31 the same blinking.
  virtual void setColours(int foreground, int background) = 0;
  // Moves the cursor to a row (1 to 25), keeping its column.
  virtual void moveToRow(int row) = 0;
  // Blanks up to the column; ends the line first when the cursor is past it.
  virtual void padTo(int column) = 0;
  // Brings what was written onto the operator's terminal.
  virtual void present() {}
};

}  // namespace door
