#include "core/text_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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
  while (!sawEnd_) {
    position_ = 0;
    length_ = file_.readSome({buffer_.get(), kBufferBytes});
    if (length_ == 0) sawEnd_ = true;
    if (atStart_ && length_ > 0) skipByteOrderMark();
    if (position_ == length_) continue;
    const char* bytes = buffer_.get();
    nextCr_ = find(bytes, position_, length_, kCr);
    nextLf_ = find(bytes, position_, length_, kLf);
    nextNul_ = find(bytes, position_, length_, 0);
    nextCtrlZ_ = find(bytes, position_, length_, kCtrlZ);
    nextRule_ = std::min({nextCr_, nextLf_, nextNul_, nextCtrlZ_});
    return true;
  }
  return false;
}

// An editor that saves UTF-8 may put the mark in front; the door's texts
// are code page 437, where its bytes would show as three stray characters.
// A file read in small parts may bring it in pieces.
void TextReader::skipByteOrderMark() {
  atStart_ = false;
  static constexpr std::string_view kMark = "\xEF\xBB\xBF";
  while (length_ < kMark.size() && kMark.starts_with(std::string_view(buffer_.get(), length_))) {
    const std::size_t more = file_.readSome({buffer_.get() + length_, kBufferBytes - length_});
    if (more == 0) {
      sawEnd_ = true;
      break;
    }
    length_ += more;
  }
  if (std::string_view(buffer_.get(), length_).starts_with(kMark)) position_ = kMark.size();
}

// How many bytes from the position on (at most `most`) lead up to the first
// with a rule of its own: CR and LF end a line, NUL is dropped and CTRL-Z
// ends the file. Where each kind next comes is found once and again only
// when the reader has passed it, so a line costs the search for its end
// (in a CR LF file one for its CR and one for its LF), and the rare NUL
// and CTRL-Z nearly nothing.
std::size_t TextReader::plainBytes(std::size_t most) {
  if (nextRule_ < position_) {
    const char* bytes = buffer_.get();
    if (nextCr_ < position_) nextCr_ = find(bytes, position_, length_, kCr);
    if (nextLf_ < position_) nextLf_ = find(bytes, position_, length_, kLf);
    if (nextNul_ < position_) nextNul_ = find(bytes, position_, length_, 0);
    if (nextCtrlZ_ < position_) nextCtrlZ_ = find(bytes, position_, length_, kCtrlZ);
    nextRule_ = std::min({nextCr_, nextLf_, nextNul_, nextCtrlZ_});
  }
  return std::min(position_ + most, nextRule_) - position_;
}

int TextReader::readByte() {
  const int byte = peekByte();
  if (byte >= 0) ++position_;
  return byte;
}

void TextReader::takeLineEnd() {
  const int byte = peekByte();
  if (byte != kCr && byte != kLf) return;
  ++position_;
  if (byte == kCr && peekByte() == kLf) ++position_;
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
  // Nearly every line: its bytes and its line end lie in the buffer, with
  // no NUL or CTRL-Z among them.
  const std::size_t plain = plainBytes(std::min(length_ - position_, kMaxTextBytes));
  const std::size_t end = position_ + plain;
  if (end < length_ && (buffer_[end] == kCr || buffer_[end] == kLf)) {
    line.assign(buffer_.get() + position_, plain);
    position_ = end + 1;
    if (buffer_[end] == kLf) return;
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
    if (run[plain] != 0) break;  // a line end or CTRL-Z
    ++position_;
  }
  // The rest of a longer line comes as the next one.
  takeLineEnd();
}

}  // namespace door
