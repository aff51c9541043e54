#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fakes/memory_file.h"

namespace door::fuzz {

// The first byte of a fuzz input chooses how many bytes a read hands out
// (1 to 17), so that every way a read can split the file is tried; the rest
// is the file.
inline fakes::MemoryFile fuzzFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return fakes::MemoryFile("", 1);
  return fakes::MemoryFile(std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                           data[0] % 17 + 1);
}

// The same file handed out whole, to read it a second way.
inline fakes::MemoryFile wholeFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return fakes::MemoryFile("");
  return fakes::MemoryFile(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
}

}  // namespace door::fuzz
