#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <string>

#include "platform/files.h"

namespace door::fakes {

// A file held in memory. It hands out at most `piece` bytes a read, so that
// line ends can fall across reads.
class MemoryFile : public InputFile {
 public:
  explicit MemoryFile(std::string bytes,
                      std::size_t piece = std::numeric_limits<std::size_t>::max())
      : bytes_(std::move(bytes)), piece_(piece) {}

  std::size_t readSome(std::span<char> buffer) override {
    const std::size_t n = std::min({buffer.size(), piece_, bytes_.size() - position_});
    std::copy_n(bytes_.data() + position_, n, buffer.data());
    position_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t position_ = 0;
};

}  // namespace door::fakes
