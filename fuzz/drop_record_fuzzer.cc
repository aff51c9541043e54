// The drop record and the command tail as the BBS leaves them: the three
// start-up steps either fail with a run-time error or leave a name of 25
// characters, a graphics mode of 1 or 2 and a rate text of the record's
// five characters or a locked rate's number text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/door.h"
#include "core/numbers.h"
#include "fakes/fake_platform.h"
#include "platform/errors.h"
#include "program/assembled_door.h"
#include "startup/door_options.h"
#include "startup/drop_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte tells how much of the rest is the command tail.
  const auto* bytes = reinterpret_cast<const char*>(data);
  const std::size_t tailLength = size > 0 ? std::min<std::size_t>(data[0] % 32, size - 1) : 0;
  door::fakes::FakePlatform fake;
  if (size > 0) {
    fake.env.args = {std::string(bytes + 1, tailLength)};
    fake.files.contents["CALLER.DAT"].assign(bytes + 1 + tailLength, size - 1 - tailLength);
  }
  const door::VariantProfile profile;
  door::AssembledDoor assembled(profile, fake.devices());
  door::Door& door = assembled.door;
  door.state.config.dropFilePath = "CALLER.DAT";
  try {
    door.state.options = door::parseDoorOptions(door.env.arguments());
    const float lockedRate = door::lockedRateOf(door.state.options.commandTail);
    door.state.caller = door::readCaller(fake.files, door.state.config.dropFilePath);
    const std::string recordRate = door.state.caller.baudText;
    door.state.caller.baudText = door::rateAfterLock(lockedRate, recordRate);
    const door::DoorState& s = door.state;
    if (s.caller.callerName.size() != 25 || recordRate.size() != 5) std::abort();
    if (s.caller.baudText != recordRate && s.caller.baudText != door::numberText(lockedRate))
      std::abort();
  } catch (const door::RuntimeError&) {
  } catch (const door::OptionError&) {
  }
  return 0;
}
