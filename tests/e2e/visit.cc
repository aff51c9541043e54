#include "e2e/visit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "device/cp437.h"
#include "device/utf8.h"
#include "startup/profiles.h"

namespace door::e2e {

std::string programPath(std::string_view program) {
  return std::string(KVRN_BUILD_DIR) + "/" + std::string(program);
}

const VariantProfile& profileOf(std::string_view program) {
  return program == "KVRN1" ? quandrelProfile() : vorbeckProfile();
}

SessionSetup visitSetup(std::string_view program, const VisitFiles& files) {
  SessionSetup setup;
  setup.program = programPath(program);
  setup.templateDirectory = KVRN_EXAMPLES_DIR;
  setup.files = doorFiles(files);
  return setup;
}

ScreenReplica operatorScreen(const DoorSession& door) {
  ScreenReplica screen;
  screen.feed(door.consoleBytes());
  return screen;
}

bool waitForScreen(DoorSession& door, std::string_view text) {
  return door.waitForConsole([&](const std::string& bytes) {
    ScreenReplica screen;
    screen.feed(bytes);
    return screen.text().find(text) != std::string::npos;
  });
}

std::string expectedBytes(std::string_view name) {
  const std::string path = std::string(KVRN_EXPECTED_DIR) + "/" + std::string(name);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("no stored bytes in " + path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string printable(std::string_view bytes) {
  std::string text;
  for (const unsigned char byte : bytes) {
    if (byte == '\n') {
      text += "\\n\n";
    } else if (byte < 32 || byte >= 127) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      text += code;
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

namespace {

// Code page 437 as a UTF-8 terminal has it on the line: ASCII and the
// control codes as they are, every other character as its glyph.
std::string onUtf8Line(std::string_view cp437) {
  std::string bytes;
  for (const unsigned char byte : cp437) {
    if (byte < 0x80) {
      bytes += static_cast<char>(byte);
    } else {
      appendUtf8(bytes, unicodeFromCp437(byte));
    }
  }
  return bytes;
}

}  // namespace

ScriptedVisit::ScriptedVisit(std::string_view program, const VisitFiles& files)
    : ScriptedVisit(program, files, visitSetup(program, files)) {}

ScriptedVisit::ScriptedVisit(std::string_view program, const VisitFiles& files, SessionSetup setup)
    : files_(files),
      profile_(profileOf(program)),
      bytes_{files.caller.ansi},
      utf8_(std::ranges::count(setup.arguments, "--utf8") > 0) {
  door_ = std::make_unique<DoorSession>(std::move(setup));
  expect(bytes_.mainScreen(profile_, files_.menu, 0));
}

void ScriptedVisit::expect(const std::string& bytes) {
  expected_ += bytes;
  if (door_->waitForCallerBytes(wire(expected_).size())) return;
  throw std::runtime_error("the caller waited in vain for\n" + printable(bytes) +
                           "\nafter receiving\n" + printable(door_->callerBytes()));
}

void ScriptedVisit::answer(const std::string& text, int colour) {
  door_->send(wire(text) + "\r");
  expected_ += bytes_.typed(text, colour);
}

std::string ScriptedVisit::wire(std::string_view cp437) const {
  return utf8_ ? onUtf8Line(cp437) : std::string(cp437);
}

void ScriptedVisit::mainScreenAgain(int colourBefore) {
  expect(bytes_.mainScreen(profile_, files_.menu, colourBefore));
}

void ScriptedVisit::request(const std::string& file, const std::string& volume) {
  answer("3", kMenuPromptColour);
  expect(bytes_.prompt(files_.menu.lines[5] + " ", 7));
  answer(file, 7);
  expect(bytes_.prompt(files_.menu.lines[6] + " ", 4));
  answer(volume, 4);
  expect(bytes_.line("                   Your File Should Be Restored", 1));
}

void ScriptedVisit::closingAnswer(const std::string& text) {
  expect(bytes_.prompt(profile_.closingPrompt, 12));
  answer(text, 12);
}

void ScriptedVisit::goodbye() {
  expect(bytes_.goodbye(profile_, files_.config.bbsName));
}

void ScriptedVisit::leave() {
  answer("4", kMenuPromptColour);
  goodbye();
}

void ScriptedVisit::ended() {
  EXPECT_EQ(door_->waitForExit(), 0);
  EXPECT_TRUE(door_->leftNothingRunning());
  door_->settle();
  EXPECT_EQ(printable(door_->callerBytes()), printable(wire(expected_)));
}

}  // namespace door::e2e
