#include "platform/serial_description.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fakes/raised_error.h"
#include "platform/errors.h"

namespace door {
namespace {

int rateError(const std::string& description) {
  return fakes::raisedBy([&] { parseOpenDescription(description); }).code;
}

TEST(SerialDescriptionTest, AcceptsTheListedRatesBlanksIgnored) {
  const struct {
    const char* rate;
    speed_t speed;
  } cases[] = {
      {"75", B75},        {"110", B110},    {"150", B150},     {"300", B300},
      {"600", B600},      {"1200", B1200},  {"1800", B1800},   {"2400", B2400},
      {"4800", B4800},    {"9600", B9600},  {"19200", B19200}, {" 19200", B19200},
      {"2 4 0 0", B2400}, {"9600 ", B9600}, {"002400", B2400},
  };
  for (const auto& c : cases) {
    const SerialDescription parsed =
        parseOpenDescription(std::string("COM1:") + c.rate + ",N,8,1,CS,DS,CD");
    EXPECT_EQ(parsed.portName, "COM1") << c.rate;
    EXPECT_EQ(parsed.speed, c.speed) << c.rate;
  }
}

TEST(SerialDescriptionTest, AnyOtherRateIsBadFileName) {
  const std::string cases[] = {
      "14400",  "24X0",   "38400", "115200",
      "0",      "",       "   ",   std::string(5, '\0'),
      "-2400",  "2400.0", "+2400", "99999999999999999999999",
      "\t2400",
  };
  for (const std::string& rate : cases) {
    EXPECT_EQ(rateError("COM2:" + rate + ",N,8,1,CS,DS,CD"), kBadFileName) << rate;
  }
  EXPECT_EQ(rateError("COM2"), kBadFileName);
}

TEST(SerialDescriptionTest, PortNameMayHoldColons) {
  const SerialDescription parsed =
      parseOpenDescription("/dev/serial/by-path/pci-0000:00:14.0-port0:9600,N,8,1,CS,DS,CD");
  EXPECT_EQ(parsed.portName, "/dev/serial/by-path/pci-0000:00:14.0-port0");
  EXPECT_EQ(parsed.speed, B9600);
}

TEST(SerialDescriptionTest, PortNamesMapToDevices) {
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
