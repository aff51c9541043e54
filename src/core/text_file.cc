#include "core/text_file.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"

namespace door {
namespace {

constexpr int kCr = 13;
constexpr int kLf = 10;
constexpr int kCtrlZ = 26;

// How many bytes lead up to the first with a rule of its own: CR ends a
// line, NUL is dropped and CTRL-Z ends the file.
std::size_t plainBytes(const char* bytes, std::size_t size) {
  for (const int rule : {kCr, 0, kCtrlZ}) {
    if (const void* at = std::memchr(bytes, rule, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(at) - bytes);
    }
  }
  return size;
}

}  // namespace

bool TextReader::fill() {
  if (position_ < length_) return true;
  if (sawEnd_) return false;
  position_ = 0;
  length_ = file_.readSome(buffer_);
  if (length_ == 0) sawEnd_ = true;
  return length_ > 0;
}

int TextReader::peekByte() {
  if (!fill()) return -1;
  const int byte = static_cast<unsigned char>(buffer_[position_]);
  return byte == kCtrlZ ? -1 : byte;
}

bool TextReader::atEnd() {
  return peekByte() < 0;
}

int TextReader::readByte() {
  const int byte = peekByte();
  if (byte >= 0) ++position_;
  return byte;
}

void TextReader::takeLineEnd() {
  if (peekByte() != kCr) return;
  readByte();
  if (peekByte() == kLf) readByte();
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
  line.clear();
  while (line.size() < kMaxTextBytes && fill()) {
    const char* run = buffer_.data() + position_;
    const std::size_t most = std::min(length_ - position_, kMaxTextBytes - line.size());
    const std::size_t plain = plainBytes(run, most);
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
