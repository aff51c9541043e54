#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/files.h"

namespace door {

// Texts read from files are held to this many bytes; a longer line is cut
// here and the rest comes as the next line.
inline constexpr std::size_t kMaxTextBytes = 32767;

// Reads an open file by the door's text rules: a line ends at CR, at CR LF
// or at an LF alone, so files written on DOS and on Linux read alike; NUL
// bytes are dropped and CTRL-Z ends the file; a UTF-8 byte-order mark at
// the very start is skipped. Reads through a buffer of its own, large
// enough that a long file costs few reads.
class TextReader {
 public:
  explicit TextReader(InputFile& file) : file_(file) {}

  // True at the physical end and when the next byte is a CTRL-Z.
  bool atEnd() { return peekByte() < 0; }
  // The next byte without taking it, or -1 at the end (CTRL-Z included).
  int peekByte() {
    if (position_ == length_ && !fill()) return -1;
    const int byte = static_cast<unsigned char>(buffer_[position_]);
    return byte == kCtrlZ ? -1 : byte;
  }
  // Takes the next byte, or -1 at the end.
  int readByte();
  // Takes a line end (CR, CR LF or LF); nothing when none is next.
  void takeLineEnd();
  // One line by the rules above. Error 62 when nothing is left to read.
  std::string readLine();
  // The same into line, which keeps its storage from one line to the next.
  void readLine(std::string& line);

 private:
  static constexpr int kCtrlZ = 26;
  static constexpr std::size_t kBufferBytes = 65536;

  bool fill();
  void skipByteOrderMark();
  std::size_t plainBytes(std::size_t most);

  InputFile& file_;
  // Filled only as far as the file goes: a short file touches little of it.
  std::unique_ptr<char[]> buffer_{new char[kBufferBytes]};
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool sawEnd_ = false;
  bool atStart_ = true;  // nothing read yet: a byte-order mark may come
  // Where the next byte of each kind with a rule of its own is in the
  // buffer, from the last search on (length_ when there is none).
  std::size_t nextCr_ = 0;
  std::size_t nextLf_ = 0;
  std::size_t nextNul_ = 0;
  std::size_t nextCtrlZ_ = 0;
  std::size_t nextRule_ = 0;  // the nearest of them
};

}  // namespace door
