#include "platform/serial_port.h"

#include <cstdlib>

namespace door {
namespace {

struct Rate {
  std::uint32_t bitsPerSecond;
  speed_t speed;
};

constexpr Rate kRates[] = {
    {75, B75},       {110, B110},     {150, B150},     {300, B300},       {600, B600},
    {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},     {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

}  // namespace

std::string serialDevicePath(const std::string& portName) {
  if (portName.size() != 4 || portName.compare(0, 3, "COM") != 0) return portName;
  const char digit = portName[3];
  if (digit < '0' || digit > '9') return portName;
  if (digit == '0') return "";
  const std::string variable = "KVRN_" + portName;
  const char* configured = std::getenv(variable.c_str());
  if (configured != nullptr && *configured != '\0') return configured;
  return "/dev/ttyS" + std::string(1, static_cast<char>(digit - 1));
}

std::optional<speed_t> portSpeed(std::uint32_t bitsPerSecond) {
  for (const Rate& rate : kRates) {
    if (rate.bitsPerSecond == bitsPerSecond) return rate.speed;
  }
  return std::nullopt;
}

}  // namespace door
