#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/variant_profile.h"
#include "e2e/caller_bytes.h"
#include "e2e/door_session.h"
#include "e2e/door_setup.h"
#include "e2e/screen_replica.h"

namespace door::e2e {

// Support for the tests of whole visits.

std::string programPath(std::string_view program);
const VariantProfile& profileOf(std::string_view program);
SessionSetup visitSetup(std::string_view program, const VisitFiles& files);
// What the operator's terminal shows now.
ScreenReplica operatorScreen(const DoorSession& door);
// Waits until the operator's terminal shows the text somewhere.
bool waitForScreen(DoorSession& door, std::string_view text);
// The stored bytes of tests/e2e/expected/<name>.
std::string expectedBytes(std::string_view name);
// Bytes with control codes spelled out, for failure messages.
std::string printable(std::string_view bytes);

// A visit driven one prompt at a time, as by a caller who reads before
// typing, with the bytes the caller should have received so far. A wait
// that runs out throws, which ends the test with what did arrive. The
// texts are code page 437; with --utf8 among the door's arguments the
// caller's terminal sends and receives them as UTF-8.
class ScriptedVisit {
 public:
  ScriptedVisit(std::string_view program, const VisitFiles& files);
  // The same on a set-up the test has changed (from visitSetup).
  ScriptedVisit(std::string_view program, const VisitFiles& files, SessionSetup setup);

  DoorSession& door() { return *door_; }
  const CallerBytes& bytes() const { return bytes_; }
  const VariantProfile& profile() const { return profile_; }
  const std::string& expected() const { return expected_; }

  // What the caller should get next; waits until that much has come.
  void expect(const std::string& bytes);
  // The caller answers a prompt shown in the colour.
  void answer(const std::string& text, int colour);
  void mainScreenAgain(int colourBefore);
  // A restore request from choice 3 to the line that says the file should
  // be restored.
  void request(const std::string& file, const std::string& volume);
  // The closing question after a request, and the caller's answer to it.
  void closingAnswer(const std::string& text);
  void goodbye();
  // Choice 4 and the goodbye.
  void leave();
  // Waits for the exit: status 0, nothing left running, and the caller got
  // exactly what was expected.
  void ended();

 private:
  // The bytes on the caller's line for a text.
  std::string wire(std::string_view cp437) const;

  VisitFiles files_;
  const VariantProfile& profile_;
  CallerBytes bytes_;
  std::unique_ptr<DoorSession> door_;
  std::string expected_;
  bool utf8_ = false;
};

}  // namespace door::e2e
