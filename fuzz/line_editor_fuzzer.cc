// Keys from the caller's line or the operator's keyboard, in remote and in
// local mode, read line after line until the visit ends (the idle limit,
// the time limit, or F8 long after the keys ran out): every line holds at
// most 255 characters, each from 32 to 128, and never a ';', whatever key
// sequences, UTF-8 or line ends the caller sends.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes/door_fixture.h"
#include "terminal/line_editor.h"

namespace {

// Idle limits as an operator might write them in KVRN.CFG, odd ones too.
constexpr std::array<const char*, 8> kIdleLimits = {"1", "0", "5", "0.05", "-2", "", "3E38", " 2 "};

bool wellFormed(const std::string& line) {
  if (line.size() > 255 || line.find(';') != std::string::npos) return false;
  for (const unsigned char c : line) {
    if (c < 32 || c > 128) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the visit: bit 0 local mode, bit 1 ANSI, bit 2 the
  // operator watching, bit 3 the first keys typed at the keyboard instead
  // of sent, bits 4 to 6 the idle limit, bit 7 one key a second instead of
  // all at once. In the keys, code 31 switches between keyboard and line.
  const std::uint8_t flags = data[0];
  door::fakes::Visit visit;
  visit.local = (flags & 1) != 0;
  visit.ansi = (flags & 2) != 0;
  visit.sysopDisplay = (flags & 4) != 0;
  visit.idleLimitText = kIdleLimits[(flags >> 4) & 7];
  door::fakes::DoorFixture f(visit);
  door::fakes::FakePlatform& fake = f.fake;
  const auto press = [&fake](bool atKeyboard, char key) {
    const std::string_view keys(&key, 1);
    atKeyboard ? fake.keyboard.type(keys) : fake.link.feed(keys);
  };
  bool atKeyboard = (flags & 8) != 0 || visit.local;
  const std::string keys(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char key = keys[i];
    if (key == 31) {
      atKeyboard = !atKeyboard;
    } else if ((flags & 128) != 0) {
      fake.clock.at(static_cast<std::int64_t>(i) * 1000, [=] { press(atKeyboard, key); });
    } else {
      press(atKeyboard, key);
    }
  }
  fake.clock.at(static_cast<std::int64_t>(keys.size()) * 1000 + 3'600'000,
                [&] { fake.keyboard.pressF8(); });

  const bool ended = f.ends([&] {
    for (std::size_t lines = 0; lines <= size; ++lines) {
      const std::string line = door::editLine(f.door);
      if (!wellFormed(line)) std::abort();
    }
  });
  if (!ended) std::abort();  // more lines than keys
  return 0;
}
