// The operator's screen as a person sees it: the real program on a 25 x 80
// terminal (a tmux pane), read back with tmux capture-pane.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/cp437.h"
#include "fakes/door_files.h"
#include "fakes/scratch_directory.h"
#include "fakes/text_lines.h"
#include "startup/profiles.h"

namespace door {
namespace {

std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  ::pclose(pipe);
  return text;
}

using fakes::fileText;
using fakes::linesOf;

std::string trimmedRight(std::string text) {
  return text.erase(text.find_last_not_of(' ') + 1);
}

// A tmux server of its own, with one 25 x 80 pane that runs the door in a
// copy of the example directory and then records the terminal's settings.
class ConsoleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    directory_ = scratch_.string();
    // The server's socket in the scratch directory, not in tmux's own
    // directory under /tmp.
    socket_ = directory_ + "/tmux.socket";
    ASSERT_EQ(std::system(("cp -R '" KVRN_EXAMPLES_DIR "/.' " + directory_).c_str()), 0);
  }

  // Runs the door in the pane after the shell commands in prepare.
  void start(const std::string& prepare = "") {
    std::ofstream(directory_ + "/run.sh") << "cd " << directory_ << "\n"
                                          << prepare << "\n"
                                          << "stty -g > before.txt\n"
                                          << "'" KVRN_BUILD_DIR "/KVRN2'\n"
                                          << "stty -g > after.txt\n"
                                          << "echo DOOR-ENDED\n"
                                          << "sleep 600\n";
    ASSERT_EQ(tmux("new-session -d -x 80 -y 25 'sh " + directory_ + "/run.sh'"), 0);
  }

  void TearDown() override {
    if (socket_.empty()) return;
    tmux("kill-server");
  }

  int tmux(const std::string& arguments) {
    return std::system(("tmux -S " + socket_ + " -f /dev/null " + arguments).c_str());
  }

  // The pane's rows as UTF-8 text, with colours when asked.
  std::vector<std::string> screen(bool colours = false) {
    return linesOf(
        output("tmux -S " + socket_ + " capture-pane -p " + (colours ? "-e " : "") + "-t 0"));
  }

  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& shown) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (shown(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  fakes::ScratchDirectory scratch_{"kvrn-console"};
  std::string directory_;
  std::string socket_;
};

bool statusLineShown(const std::vector<std::string>& rows) {
  return rows.size() >= 25 && rows[24].find("Vorbeck") != std::string::npos;
}

bool doorEnded(const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    if (row.find("DOOR-ENDED") != std::string::npos) return true;
  }
  return false;
}

TEST_F(ConsoleScreenTest, StatusLineAndArtAsTheOperatorSeesThem) {
  start();
  ASSERT_TRUE(waitFor(statusLineShown)) << ::testing::PrintToString(screen());
  const std::vector<std::string> rows = screen();
  ASSERT_EQ(rows.size(), 25u);

  // Name in columns 1 to 25, the title from column 28, the time from 70.
  const std::string& status = rows[24];
  EXPECT_EQ(status.substr(0, 27), "MARGARET ELIZABETH HOLLOW  ");
  EXPECT_EQ(status.substr(27, 7), "Vorbeck");
  EXPECT_EQ(status.find_first_not_of(' ', 34), 69u) << status;
  EXPECT_TRUE(std::regex_match(status.substr(69), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
      << status;
  // White on black: the bright form of grey.
  EXPECT_NE(screen(true)[24].find("\x1b[97m"), std::string::npos) << screen(true)[24];

  // Every line of the art, its code page 437 glyphs as themselves.
  std::string shown;
  for (const std::string& row : rows) shown += trimmedRight(row) + "\n";
  int artLines = 0;
  for (const HeadLine& line : vorbeckProfile().headLines) {
    const std::string glyphs = trimmedRight(utf8FromCp437(line.text.substr(0, 80)));
    if (glyphs.empty()) continue;
    ++artLines;
    EXPECT_NE(shown.find(glyphs + "\n"), std::string::npos) << glyphs << "\nin\n" << shown;
  }
  EXPECT_GT(artLines, 0);
  EXPECT_NE(shown.find("╔"), std::string::npos);
  EXPECT_NE(shown.find("Your choice (1-4)?"), std::string::npos) << shown;
}

TEST_F(ConsoleScreenTest, F8LeavesAndTheTerminalComesBackAsFound) {
  start();
  ASSERT_TRUE(waitFor(statusLineShown)) << ::testing::PrintToString(screen());
  tmux("send-keys -t 0 F8");
  ASSERT_TRUE(waitFor(doorEnded)) << ::testing::PrintToString(screen());
  const std::string before = fileText(directory_ + "/before.txt");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(fileText(directory_ + "/after.txt"), before);
}

// A door that cannot start leaves its report on the operator's screen, a
// full 25 rows tall, for the operator to read once the shell is back.
TEST_F(ConsoleScreenTest, StartUpReportStaysReadableAfterTheEnd) {
  start("rm KVRN.CFG");
  ASSERT_TRUE(waitFor(doorEnded)) << ::testing::PrintToString(screen());
  std::string shown;
  for (const std::string& row : screen()) shown += trimmedRight(row) + "\n";
  EXPECT_NE(shown.find("Error 53: File not found (KVRN.CFG)\nDOOR-ENDED\n"), std::string::npos)
      << shown;
}

}  // namespace
}  // namespace door
