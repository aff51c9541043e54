#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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
// column left; every other byte is shown as its glyph. The operations are
// those of the Console, which the operator's screen and its fakes keep a
// model for.
class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kScrollRows = 24;

  ScreenModel();

  void print(std::string_view text);
  void printLine(std::string_view text);
  void setColours(int foreground, int background);
  void moveToRow(int row);
  void padTo(int column);

  using Row = std::array<Cell, kColumns>;
  using Cells = std::array<Row, kRows>;
  // Rows and columns count from 1.
  const Cell& cell(int row, int column) const { return rows_[slot(row - 1)][column - 1]; }
  void copyCells(Cells& to) const;
  bool sameCells(const Cells& as) const;
  // Grows with every change to a cell's contents; a cell written as it
  // stands, a scroll of blank rows and the cursor's moves leave it alone.
  std::uint64_t cellChanges() const { return cellChanges_; }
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
  // Where a row (counted from 0) is kept: the text area's rows go round in
  // their slots, so that a scroll moves none of them.
  int slot(int row) const { return row < kScrollRows ? (top_ + row) % kScrollRows : row; }
  void store(int rowSlot, int column, Cell cell) {
    Cell& at = rows_[rowSlot][column];
    if (at == cell) return;
    at = cell;
    ++cellChanges_;
    if (!(cell == Cell{})) blankSlots_ &= ~(std::uint32_t{1} << rowSlot);
  }

  Cells rows_;   // by slot
  int top_ = 0;  // the slot of row 1
  // Slots known to hold nothing but blanks in grey on black.
  std::uint32_t blankSlots_ = (std::uint32_t{1} << kRows) - 1;
  std::uint64_t cellChanges_ = 0;
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
};

}  // namespace door
