#include "device/screen_model.h"

#include <algorithm>
#include <cstring>

namespace door {

ScreenModel::ScreenModel() {
  for (auto& row : rows_) row.fill(Cell{});
}

void ScreenModel::copyCells(Cells& to) const {
  for (int row = 0; row < kRows; ++row) to[row] = rows_[slot(row)];
}

// Cells compare as bytes (they have no padding).
bool ScreenModel::sameCells(const Cells& as) const {
  for (int row = 0; row < kRows; ++row) {
    if (std::memcmp(as[row].data(), rows_[slot(row)].data(), sizeof(Row)) != 0) return false;
  }
  return true;
}

void ScreenModel::print(std::string_view text) {
  // Glyphs within the row go straight into it, the cursor kept in locals
  // while they do; every other byte and the end of the row take put().
  const std::uint8_t foreground = foreground_;
  const std::uint8_t background = background_;
  std::size_t at = 0;
  while (at < text.size()) {
    int column = column_;
    const int rowSlot = slot(row_);
    for (; at < text.size() && !wrapPending_ && column < kColumns - 1; ++at) {
      const auto character = static_cast<unsigned char>(text[at]);
      if (character == 10 || character == 13 || character == 29) break;
      store(rowSlot, column++, Cell{character, foreground, background});
    }
    column_ = column;
    if (at < text.size()) put(static_cast<unsigned char>(text[at++]));
  }
}

void ScreenModel::printLine(std::string_view text) {
  print(text);
  newLine();
}

void ScreenModel::setColours(int foreground, int background) {
  foreground_ = static_cast<std::uint8_t>(std::clamp(foreground, 0, 31));
  background_ = static_cast<std::uint8_t>(std::clamp(background, 0, 15));
}

void ScreenModel::moveToRow(int row) {
  row_ = std::clamp(row, 1, kRows) - 1;
  wrapPending_ = false;
}

void ScreenModel::padTo(int column) {
  const int target = std::clamp(column, 1, kColumns) - 1;
  if (wrapPending_ || column_ > target) newLine();
  // Blanks short of column 80 never wrap.
  const int rowSlot = slot(row_);
  const Cell blank{' ', foreground_, background_};
  for (int at = column_; at < target; ++at) store(rowSlot, at, blank);
  column_ = std::max(column_, target);
}

std::string ScreenModel::rowText(int row) const {
  std::string text;
  for (const Cell& cell : rows_[slot(row - 1)]) text += static_cast<char>(cell.character);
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
  store(slot(row_), column_, Cell{character, foreground_, background_});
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
  constexpr std::uint32_t kTextSlots = (std::uint32_t{1} << kScrollRows) - 1;
  const Cell blank{' ', 7, background_};
  if ((blankSlots_ & kTextSlots) == kTextSlots && blank == Cell{}) return;
  // Row 1 goes; its slot comes back as the blank bottom row.
  const int freed = top_;
  top_ = (top_ + 1) % kScrollRows;
  rows_[freed].fill(blank);
  if (blank == Cell{}) {
    blankSlots_ |= std::uint32_t{1} << freed;
  } else {
    blankSlots_ &= ~(std::uint32_t{1} << freed);
  }
  ++cellChanges_;
}

}  // namespace door
