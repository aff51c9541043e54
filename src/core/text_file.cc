#include "core/text_file.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"

namespace door {
namespace {

constexpr int kCr = 13;
constexpr int kLf = 10;

// Where the byte first comes in the buffer from `from` on; `end` when it
// does not.
std::size_t find(const char* buffer, std::size_t from, std::size_t end, int byte) {
  const void* at = std::memchr(buffer + from, byte, end - from);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer) : end;
}

}  // namespace

bool TextReader::fill() {
  if (position_ < length_) return true;
  if (sawEnd_) return false;
  position_ = 0;
  length_ = file_.readSome({buffer_.get(), kBufferBytes});
  if (length_ == 0) sawEnd_ = true;
  nextNul_ = find(buffer_.get(), 0, length_, 0);
  nextCtrlZ_ = find(buffer_.get(), 0, length_, kCtrlZ);
  nextRule_ = std::min(nextNul_, nextCtrlZ_);
  return length_ > 0;
}

// How many bytes from the position on lead up to the first with a rule of
// its own: CR ends a line, NUL is dropped and CTRL-Z ends the file. NUL
// and CTRL-Z are rare: where each next comes is found once for the
// buffer and again only when the reader has passed it, so a line costs one
// search, for its CR.
std::size_t TextReader::plainBytes(std::size_t most) {
  const char* bytes = buffer_.get();
  if (nextRule_ < position_) {
    if (nextNul_ < position_) nextNul_ = find(bytes, position_, length_, 0);
    if (nextCtrlZ_ < position_) nextCtrlZ_ = find(bytes, position_, length_, kCtrlZ);
    nextRule_ = std::min(nextNul_, nextCtrlZ_);
  }
  return find(bytes, position_, std::min(position_ + most, nextRule_), kCr) - position_;
}

int TextReader::readByte() {
  const int byte = peekByte();
  if (byte >= 0) ++position_;
  return byte;
}

void TextReader::takeLineEnd() {
  if (peekByte() != kCr) return;
  ++position_;
  if (peekByte() == kLf) ++position_;
}

// Bytes without a rule of their own go over in runs: a paged file is read
// here line by line, often hundreds of thousands of them.
std::string TextReader::readLine() {
  std::string line;
  readLine(line);
  return line;
}

void TextReader::readLine(std::string& line) {
  if (atEnd()) throw RuntimeError(kInputPastEnd);
  // Nearly every line: its bytes and the CR after them lie in the buffer,
  // with no NUL or CTRL-Z among them.
  const std::size_t plain = plainBytes(std::min(length_ - position_, kMaxTextBytes));
  const std::size_t end = position_ + plain;
  if (end < length_ && buffer_[end] == kCr) {
    line.assign(buffer_.get() + position_, plain);
    position_ = end + 1;
    if (position_ < length_ ? buffer_[position_] == kLf : peekByte() == kLf) ++position_;
    return;
  }
  line.clear();
  while (line.size() < kMaxTextBytes && fill()) {
    const char* run = buffer_.get() + position_;
    const std::size_t most = std::min(length_ - position_, kMaxTextBytes - line.size());
    const std::size_t plain = plainBytes(most);
    line.append(run, plain);
    position_ += plain;
    if (plain == most) continue;
    if (run[plain] != 0) break;  // CR or CTRL-Z
    ++position_;
  }
  // The rest of a longer line comes as the next one.
  takeLineEnd();
}

}  // namespace door
