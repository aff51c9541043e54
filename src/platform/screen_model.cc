#include "platform/screen_model.h"

#include <algorithm>

namespace door {

ScreenModel::ScreenModel() {
  for (auto& row : cells_) row.fill(Cell{});
}

void ScreenModel::localPrint(std::string_view text) {
  // Glyphs within the row go straight into it, the cursor kept in locals
  // while they do; every other byte and the end of the row take put().
  const std::uint8_t foreground = foreground_;
  const std::uint8_t background = background_;
  std::size_t at = 0;
  while (at < text.size()) {
    int column = column_;
    auto& row = cells_[row_];
    for (; at < text.size() && !wrapPending_ && column < kColumns - 1; ++at) {
      const auto character = static_cast<unsigned char>(text[at]);
      if (character == 10 || character == 13 || character == 29) break;
      row[column++] = Cell{character, foreground, background};
    }
    column_ = column;
    if (at < text.size()) put(static_cast<unsigned char>(text[at++]));
  }
}

void ScreenModel::localPrintLine(std::string_view text) {
  localPrint(text);
  newLine();
}

void ScreenModel::localSetColours(int foreground, int background) {
  foreground_ = static_cast<std::uint8_t>(std::clamp(foreground, 0, 31));
  background_ = static_cast<std::uint8_t>(std::clamp(background, 0, 15));
}

void ScreenModel::localCursorRow(int row) {
  row_ = std::clamp(row, 1, kRows) - 1;
  wrapPending_ = false;
}

void ScreenModel::localPadTo(int column) {
  const int target = std::clamp(column, 1, kColumns) - 1;
  if (wrapPending_ || column_ > target) newLine();
  // Blanks short of column 80 never wrap.
  auto& row = cells_[row_];
  const Cell blank{' ', foreground_, background_};
  for (int at = column_; at < target; ++at) row[at] = blank;
  column_ = std::max(column_, target);
}

std::string ScreenModel::rowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1]) text += static_cast<char>(cell.character);
  return text;
}

void ScreenModel::put(unsigned char character) {
  switch (character) {
    case 10:
      newLine();
      return;
    case 13:
      column_ = 0;
      wrapPending_ = false;
      return;
    case 29:
      if (wrapPending_) {
        wrapPending_ = false;
      } else if (column_ > 0) {
        --column_;
      } else if (row_ > 0) {
        --row_;
        column_ = kColumns - 1;
      }
      return;
    default:
      break;
  }
  if (wrapPending_) newLine();
  cells_[row_][column_] = Cell{character, foreground_, background_};
  if (column_ == kColumns - 1) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

// Column 1 of the next row. From row 24 or 25 the text area scrolls and the
// cursor stays on (or comes back to) row 24.
void ScreenModel::newLine() {
  wrapPending_ = false;
  column_ = 0;
  if (row_ >= kScrollRows - 1) {
    scrollTextArea();
    row_ = kScrollRows - 1;
    return;
  }
  ++row_;
}

void ScreenModel::scrollTextArea() {
  std::move(cells_.begin() + 1, cells_.begin() + kScrollRows, cells_.begin());
  cells_[kScrollRows - 1].fill(Cell{' ', 7, background_});
}

}  // namespace door
