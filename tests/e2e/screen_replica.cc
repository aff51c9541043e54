#include "e2e/screen_replica.h"

#include <algorithm>
#include <cstdlib>

#include "device/utf8.h"

namespace door::e2e {
namespace {

int parameter(std::string_view parameters, std::size_t index, int fallback) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start = parameters.find(';', start);
    if (start == std::string_view::npos) return fallback;
    ++start;
  }
  const std::size_t end = std::min(parameters.find(';', start), parameters.size());
  const std::string_view digits = parameters.substr(start, end - start);
  return digits.empty() ? fallback : std::atoi(std::string(digits).c_str());
}

const std::string kBlank = " ";

}  // namespace

void ScreenReplica::clear() {
  for (auto& row : cells_) row.fill(kBlank);
}

void ScreenReplica::feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
      if (end >= bytes.size()) return;
      control(bytes[end], bytes.substr(i + 2, end - i - 2));
      i = end + 1;
    } else if (byte == 0x1b) {
      i += 2;
    } else if (byte == '\r') {
      column_ = 0;
      ++i;
    } else if (byte == '\n') {
      newLine();
      ++i;
    } else if (byte == '\b') {
      column_ = std::max(0, column_ - 1);
      ++i;
    } else if (byte < 32) {
      ++i;
    } else {
      const Utf8Character c = decodeUtf8(bytes.substr(i));
      if (c.kind == Utf8Character::Kind::kIncomplete) return;
      if (c.kind == Utf8Character::Kind::kCharacter) put(std::string(bytes.substr(i, c.length)));
      i += c.length;
    }
  }
}

void ScreenReplica::control(char final, std::string_view parameters) {
  if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>')) return;
  if (final == 'H' || final == 'f') {
    row_ = std::clamp(parameter(parameters, 0, 1), 1, kRows) - 1;
    column_ = std::clamp(parameter(parameters, 1, 1), 1, kColumns) - 1;
  } else if (final == 'r') {
    top_ = std::clamp(parameter(parameters, 0, 1), 1, kRows) - 1;
    bottom_ = std::clamp(parameter(parameters, 1, kRows), top_ + 1, kRows) - 1;
    row_ = 0;
    column_ = 0;
  } else if (final == 'J' && parameter(parameters, 0, 0) == 2) {
    clear();
  } else if (final == 'K') {
    for (int c = column_; c < kColumns; ++c) cells_[row_][c] = kBlank;
  }
}

void ScreenReplica::put(std::string glyph) {
  if (column_ >= kColumns) {
    column_ = 0;
    newLine();
  }
  cells_[row_][column_++] = std::move(glyph);
}

void ScreenReplica::newLine() {
  if (row_ != bottom_) {
    row_ = std::min(row_ + 1, kRows - 1);
    return;
  }
  if (top_ == 0) scrolledOff_ += row(1) + "\n";
  std::rotate(cells_.begin() + top_, cells_.begin() + top_ + 1, cells_.begin() + bottom_ + 1);
  cells_[bottom_].fill(kBlank);
}

std::string ScreenReplica::row(int number) const {
  std::string text;
  for (const auto& cell : cells_[number - 1]) text += cell;
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenReplica::text() const {
  std::string all = scrolledOff_;
  for (int r = 1; r <= kRows; ++r) all += row(r) + "\n";
  return all;
}

}  // namespace door::e2e
