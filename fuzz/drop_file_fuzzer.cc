// A text drop file as a BBS may leave it: read as DOOR32.SYS, DOOR.SYS or
// DORINFO1.DEF (the first byte picks which), it either fails with error 62
// naming the file or gives a name of 25 characters and a rate and node of
// at most 255 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes/fake_platform.h"
#include "platform/errors.h"
#include "startup/drop_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"DOOR32.SYS", "/bbs/node1/door.sys", "DORINFO1.DEF"};
  const std::string name = kNames[data[0] % 3];
  door::fakes::FakeFiles files;
  files.contents[name].assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const door::CallerFacts caller = door::readDropFile(files, name);
    if (caller.callerName.size() != 25) std::abort();
    if (caller.baudText.size() > 255 || caller.node.size() > 255) std::abort();
  } catch (const door::RuntimeError& error) {
    if (error.code() != door::kInputPastEnd || error.file() != name) std::abort();
  }
  return 0;
}
