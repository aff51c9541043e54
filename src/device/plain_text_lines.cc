#include "device/plain_text_lines.h"

#include <utility>

#include "device/cp437.h"

namespace door {

void PlainTextLines::print(std::string_view text) {
  for (char byte : text) put(static_cast<unsigned char>(byte));
}

void PlainTextLines::endLine() {
  finished_ += utf8FromCp437(std::string_view(line_).substr(handedOut_));
  finished_ += '\n';
  line_.clear();
  handedOut_ = 0;
}

void PlainTextLines::padTo(int column) {
  const std::size_t target = column > 1 ? static_cast<std::size_t>(column - 1) : 0;
  if (line_.size() > target) endLine();
  while (line_.size() < target) put(' ');
}

std::string PlainTextLines::takeFinished() {
  return std::exchange(finished_, {});
}

std::string PlainTextLines::takeTyped() {
  finished_ += utf8FromCp437(std::string_view(line_).substr(handedOut_));
  handedOut_ = line_.size();
  return takeFinished();
}

std::string PlainTextLines::takeAll() {
  if (!line_.empty()) endLine();
  return takeFinished();
}

void PlainTextLines::put(unsigned char character) {
  switch (character) {
    case 10:
      endLine();
      return;
    case 13:
      return;
    case 29:
      if (line_.empty()) return;
      if (line_.size() == handedOut_) {
        finished_ += "\b \b";
        --handedOut_;
      }
      line_.pop_back();
      return;
    default:
      break;
  }
  if (line_.size() == kLongestLine) endLine();
  line_ += static_cast<char>(character);
}

}  // namespace door
