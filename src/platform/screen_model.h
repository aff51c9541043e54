#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace door {

// One character cell: a code page 437 byte and its PC attributes.
struct Cell {
  unsigned char character = ' ';
  std::uint8_t foreground = 7;  // 0 to 31; 16 to 31 blink
  std::uint8_t background = 0;

  bool operator==(const Cell&) const = default;
};

// The operator's 80 x 25 screen as plain data. Rows 1 to 24 scroll; row 25
// stands apart. A character written in column 80 leaves the cursor there and
// the next one starts a new line, so a line of exactly 80 characters takes
// one row. LF starts a new line, CR goes to column 1, code 29 moves one
// column left; every other byte is shown as its glyph.
class ScreenModel : public Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kScrollRows = 24;

  ScreenModel();

  void localPrint(std::string_view text) override;
  void localPrintLine(std::string_view text) override;
  void localSetColours(int foreground, int background) override;
  void localCursorRow(int row) override;
  void localPadTo(int column) override;

  // Rows and columns count from 1.
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  using Cells = std::array<std::array<Cell, kColumns>, kRows>;
  const Cells& cells() const { return cells_; }
  // The characters of a row as code page 437 bytes, 80 of them.
  std::string rowText(int row) const;
  int cursorRow() const { return row_ + 1; }
  int cursorColumn() const { return column_ + 1; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

 private:
  void put(unsigned char character);
  void newLine();
  void scrollTextArea();

  Cells cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
};

}  // namespace door
