#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>

namespace door {

// The device a port name opens: COM1 to COM9 the one named by KVRN_COM1 to
// KVRN_COM9 when set and not empty, else /dev/ttyS0 to /dev/ttyS8; COM0 none
// (empty); any other name is a path as written.
std::string serialDevicePath(const std::string& portName);

// The speed a real serial port takes for a rate: the standard rates from 75
// to 115200 bits per second, nothing for any other.
std::optional<speed_t> portSpeed(std::uint32_t bitsPerSecond);

}  // namespace door
