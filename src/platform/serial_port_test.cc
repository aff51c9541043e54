#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace door {
namespace {

TEST(SerialPortTest, ARealPortTakesTheStandardRatesUpTo115200) {
  const struct {
    std::uint32_t rate;
    speed_t speed;
  } cases[] = {
      {75, B75},       {110, B110},     {150, B150},     {300, B300},       {600, B600},
      {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},     {9600, B9600},
      {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
  };
  for (const auto& c : cases) EXPECT_EQ(portSpeed(c.rate), c.speed) << c.rate;
}

TEST(SerialPortTest, AnyOtherRateHasNoSpeed) {
  for (const std::uint32_t rate : {0u, 1u, 3840u, 14400u, 28800u, 38401u, 230400u, 4294967295u}) {
    EXPECT_EQ(portSpeed(rate), std::nullopt) << rate;
  }
}

TEST(SerialPortTest, PortNamesMapToDevices) {
  ::setenv("KVRN_COM2", "/dev/pts/7", 1);
  ::setenv("KVRN_COM3", "", 1);
  ::unsetenv("KVRN_COM1");
  ::unsetenv("KVRN_COM9");
  const struct {
    const char* port;
    const char* device;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},       {"COM2", "/dev/pts/7"}, {"COM3", "/dev/ttyS2"},
      {"COM9", "/dev/ttyS8"},       {"COM0", ""},           {"com1", "com1"},
      {"COM10", "COM10"},           {"COMX", "COMX"},       {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"/dev/stdin", "/dev/stdin"},
  };
  for (const auto& c : cases) EXPECT_EQ(serialDevicePath(c.port), c.device) << c.port;
  ::unsetenv("KVRN_COM2");
  ::unsetenv("KVRN_COM3");
}

}  // namespace
}  // namespace door
