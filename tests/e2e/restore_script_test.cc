#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/caller_bytes.h"
#include "e2e/visit.h"
#include "fakes/scratch_directory.h"

namespace door::e2e {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The example restoring KVRN3.BAT with its settings pointed at the test's
// own archive and download directories, as an operator sets it up.
std::string restoreScript(const fs::path& archive, const fs::path& downloads) {
  std::istringstream lines(fileText(fs::path(KVRN_EXAMPLES_DIR) / "restore" / "KVRN3.BAT"));
  std::string script;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ARCHIVE=", 0) == 0) line = "ARCHIVE=" + archive.string();
    if (line.rfind("DOWNLOADS=", 0) == 0) line = "DOWNLOADS=" + downloads.string();
    script += line + "\n";
  }
  return script;
}

// An archive with volumes, a file at its top, and links that lead out of
// it; a download directory; and beside them files no caller may have.
class ArchiveTree {
 public:
  ArchiveTree() {
    writeText(archive() / "VOL7" / "GAME.ZIP", "game from volume 7");
    writeText(archive() / "TOP.ZIP", "top of the archive");
    writeText(archive() / ".HIDDEN", "hidden");
    writeText(root() / "SECRET.TXT", "not for callers");
    writeText(root() / "outside" / "GAME.ZIP", "outside the archive");
    fs::create_symlink("../SECRET.TXT", archive() / "LINK.ZIP");
    fs::create_directory_symlink("../outside", archive() / "OUTVOL");
    fs::create_directory(downloads());
  }

  fs::path archive() const { return root() / "archive"; }
  fs::path downloads() const { return root() / "downloads"; }

 private:
  const fs::path& root() const { return root_.path(); }

  fakes::ScratchDirectory root_{"kvrn-archive"};
};

struct ScriptCase {
  const char* name;
  const char* file;
  const char* volume;
  const char* restored;  // the file the download directory gets, or none
  const char* content;
  const char* operatorLine;
};

class RestoreScriptTest : public ::testing::TestWithParam<ScriptCase> {};

// A whole visit with the example that restores: the caller's request
// copies the file out of the archive, or is refused without anything
// leaving the archive; the operator sees one line, the log keeps it, and
// the caller is answered as always.
TEST_P(RestoreScriptTest, RequestCopiesOrRefuses) {
  const ScriptCase& c = GetParam();
  ArchiveTree tree;
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.files["KVRN3.BAT"] = restoreScript(tree.archive(), tree.downloads());
  ScriptedVisit visit("KVRN2", files, setup);

  visit.answer("3", kMenuPromptColour);
  visit.expect(visit.bytes().prompt(files.menu.lines[5] + " ", 7));
  visit.answer(c.file, 7);
  visit.expect(visit.bytes().prompt(files.menu.lines[6] + " ", 4));
  visit.answer(c.volume, 4);
  visit.expect(visit.bytes().line("                   Your File Should Be Restored", 1));
  EXPECT_TRUE(waitForScreen(visit.door(), c.operatorLine)) << operatorScreen(visit.door()).text();
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();

  std::vector<std::string> downloaded;
  for (const auto& entry : fs::directory_iterator(tree.downloads())) {
    downloaded.push_back(entry.path().filename().string());
  }
  if (c.restored == nullptr) {
    EXPECT_EQ(downloaded, std::vector<std::string>{});
  } else {
    EXPECT_EQ(downloaded, std::vector<std::string>{c.restored});
    EXPECT_EQ(fileText(tree.downloads() / c.restored), c.content);
  }
  const std::optional<std::string> log = visit.door().readFile("RESTORE.LOG");
  ASSERT_TRUE(log);
  EXPECT_NE(log->find(c.operatorLine), std::string::npos) << *log;
  EXPECT_EQ(std::count(log->begin(), log->end(), '\n'), 1) << *log;
}

INSTANTIATE_TEST_SUITE_P(
    ArchiveRequests, RestoreScriptTest,
    ::testing::Values(ScriptCase{"FromAVolume", "GAME.ZIP", "VOL7", "GAME.ZIP",
                                 "game from volume 7", "Restored GAME.ZIP from VOL7/GAME.ZIP"},
                      ScriptCase{"LetterCaseIgnored", "top.zip", "", "TOP.ZIP",
                                 "top of the archive", "Restored TOP.ZIP from TOP.ZIP"},
                      ScriptCase{"NotInTheVolume", "TOP.ZIP", "vol7", nullptr, nullptr,
                                 "Not restored: no file 'TOP.ZIP' in volume VOL7"},
                      ScriptCase{"PathInTheName", "../SECRET.TXT", "", nullptr, nullptr,
                                 "Not restored: file name '../SECRET.TXT' holds a '/'"},
                      ScriptCase{"HiddenName", ".HIDDEN", "", nullptr, nullptr,
                                 "Not restored: file name '.HIDDEN' begins with a '.'"},
                      ScriptCase{"PathInTheVolume", "GAME.ZIP", "../outside", nullptr, nullptr,
                                 "Not restored: volume '../outside' holds a '/'"},
                      ScriptCase{"LinkOutOfTheArchive", "LINK.ZIP", "", nullptr, nullptr,
                                 "Not restored: 'LINK.ZIP' leads outside the archive"},
                      ScriptCase{"VolumeOutOfTheArchive", "GAME.ZIP", "OUTVOL", nullptr, nullptr,
                                 "Not restored: 'GAME.ZIP' leads outside the archive"},
                      ScriptCase{"NameOfTwoWords", "MY GAME.ZIP", "VOL7", nullptr, nullptr,
                                 "Not restored: a file name must be one word"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the examples cannot do now (RESTORE.LOG cannot be written, the
// archive is not there) they say with status 75, and the door keeps the
// request in UNSENT.LOG, once, for later.
TEST(TryAgainLaterTest, ExamplesKeepWhatTheyCannotDoNow) {
  ArchiveTree tree;
  const struct {
    const char* name;
    std::string script;
    bool logUnwritable;  // RESTORE.LOG is a directory: no one can write it
  } cases[] = {
      {"the recording example, RESTORE.LOG not writable",
       fileText(fs::path(KVRN_EXAMPLES_DIR) / "KVRN3.BAT"), true},
      {"the restoring example, no archive",
       restoreScript(tree.archive() / "gone", tree.downloads()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisitFiles files;
    SessionSetup setup = visitSetup("KVRN2", files);
    setup.files["KVRN3.BAT"] = c.script;
    setup.arguments = {"--log", "visits.log"};
    ScriptedVisit visit("KVRN2", files, setup);
    if (c.logUnwritable) fs::create_directory(fs::path(visit.door().directory()) / "RESTORE.LOG");
    visit.request("GAME.ZIP", "VOL7");
    visit.closingAnswer("Y");
    visit.goodbye();
    visit.ended();
    EXPECT_EQ(visit.door().readFile("UNSENT.LOG"), "GAME.ZIP 2 2400 VOL7\r\n");
    const std::string log = visit.door().readFile("visits.log").value_or("");
    EXPECT_NE(log.find("\"VOL7\" exit 75 (try again later) kept in UNSENT.LOG\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("try again later\"\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("logged in RESTORE.LOG"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace door::e2e
