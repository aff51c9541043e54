#include "startup/profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/cp437.h"

namespace door {
namespace {

std::string cp437(std::string_view utf8) {
  return cp437FromUtf8(utf8);
}

struct ArtShape {
  std::size_t firstLine;  // index into headLines
  std::size_t lines;
  std::size_t width;
};

std::vector<std::string> artOf(const VariantProfile& profile, const ArtShape& shape) {
  std::vector<std::string> art;
  for (std::size_t i = 0; i < shape.lines; ++i) {
    art.push_back(profile.headLines.at(shape.firstLine + i).text);
  }
  return art;
}

// Every byte is a printable code page 437 character: the art lost nothing on
// its way from the source and holds no control code.
void expectPrintable(const std::vector<std::string>& art, std::size_t width) {
  for (const std::string& line : art) {
    EXPECT_EQ(line.size(), width) << utf8FromCp437(line);
    for (unsigned char byte : line) EXPECT_GE(byte, 32) << utf8FromCp437(line);
  }
}

TEST(ProfilesTest, TextsOfBothPrograms) {
  const VariantProfile& vorbeck = vorbeckProfile();
  EXPECT_EQ(vorbeck.title, "Vorbeck");
  EXPECT_EQ(vorbeck.goodbyeText, std::string(9, ' ') + "Vorbeck Returning you to the ");
  EXPECT_EQ(vorbeck.closingPrompt, std::string(22, ' ') + "Exit Vorbeck (Y/N)? ");
  EXPECT_TRUE(vorbeck.yesLeavesDoor);

  const VariantProfile& quandrel = quandrelProfile();
  EXPECT_EQ(quandrel.title, "Quandrel");
  EXPECT_EQ(quandrel.goodbyeText, std::string(9, ' ') + "Quandrel Returning you to the ");
  EXPECT_EQ(quandrel.closingPrompt, std::string(19, ' ') + "Run Quandrel Agian (Y/N)? ");
  EXPECT_FALSE(quandrel.yesLeavesDoor);
}

TEST(ProfilesTest, HeadLinesAndTheirColours) {
  const std::optional<int> none;
  const struct {
    const VariantProfile& profile;
    std::vector<std::optional<int>> colours;
    std::vector<std::string> plainTexts;  // the lines that are not art, in order
    ArtShape art;
  } cases[] = {
      {vorbeckProfile(),
       {none, none, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 9, 9},
       {" ", "", "", "", "", "", "", ""},
       {6, 7, 71}},
      {quandrelProfile(),
       {none, none, none, none, none, none, none, none, 6, 6, 6, 6, 6, 6, 6},
       {" ", " ", " ", " ", " ", " ", " ", "", " "},
       {8, 6, 49}},
  };
  for (const auto& c : cases) {
    const std::vector<HeadLine>& lines = c.profile.headLines;
    ASSERT_EQ(lines.size(), 15u) << c.profile.title;
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].colour, c.colours[i]) << c.profile.title << " line " << i + 1;
      if (i < c.art.firstLine || i >= c.art.firstLine + c.art.lines) plain.push_back(lines[i].text);
    }
    EXPECT_EQ(plain, c.plainTexts) << c.profile.title;
    expectPrintable(artOf(c.profile, c.art), c.art.width);
  }
}

TEST(ProfilesTest, VorbeckBannerLayout) {
  const std::vector<std::string> art = artOf(vorbeckProfile(), {6, 7, 71});
  ASSERT_EQ(art.size(), 7u);
  EXPECT_EQ(art[0].substr(0, 40), std::string(40, ' '));
  for (std::size_t i = 1; i < 7; ++i) {
    EXPECT_EQ(art[i].substr(0, 10), std::string(10, ' '));
    EXPECT_EQ(art[i].substr(37, 3), "   ");
  }
  // The frame, columns 41 to 71.
  EXPECT_EQ(art[0].substr(40), cp437("╔") + std::string(29, '\xcd') + cp437("╗"));
  EXPECT_EQ(art[6].substr(40), cp437("╚") + std::string(29, '\xcd') + cp437("╝"));
  for (std::size_t i = 1; i < 6; ++i) {
    EXPECT_EQ(art[i][40], cp437("║")[0]);
    EXPECT_EQ(art[i][70], cp437("║")[0]);
  }
  // Shaded first and last inner lines, one asterisk between them.
  const std::string top = art[1].substr(41, 29);
  const std::string bottom = art[5].substr(41, 29);
  const std::string shade = cp437("▒");
  EXPECT_EQ(std::count(top.begin(), top.end(), '*') + std::count(bottom.begin(), bottom.end(), '*'),
            1);
  for (char c : top + bottom) EXPECT_TRUE(c == '*' || c == shade[0]);
  // Full blocks with two gaps, closed above and below by half blocks.
  const char full = cp437("█")[0], upper = cp437("▀")[0], lower = cp437("▄")[0];
  for (std::size_t column = 41; column < 70; ++column) {
    const char middle = art[3][column];
    if (middle == full) {
      EXPECT_EQ(art[2][column], full);
      EXPECT_EQ(art[4][column], full);
      continue;
    }
    EXPECT_EQ(middle, ' ') << column;
    EXPECT_EQ(art[2][column], upper) << column;
    EXPECT_EQ(art[4][column], lower) << column;
  }
  // The first letter: a bar along line 2, its stem down column 15 to line 7,
  // each piece joining the one below.
  EXPECT_NE(art[1].substr(10, 9).find(cp437("──")), std::string::npos);
  const std::string joinsDown = cp437("│┬┼├┤┌┐"), joinsUp = cp437("│┴┼├┤└┘");
  for (std::size_t i = 1; i < 7; ++i) {
    if (i < 6) {
      EXPECT_NE(joinsDown.find(art[i][14]), std::string::npos) << "line " << i + 1;
    }
    if (i > 1) {
      EXPECT_NE(joinsUp.find(art[i][14]), std::string::npos) << "line " << i + 1;
    }
  }
  EXPECT_EQ(art[1][14], cp437("┬")[0]);
  EXPECT_EQ(art[6][14], cp437("│")[0]);
}

TEST(ProfilesTest, VorbeckTitleUsesOnlySingleLineBoxCharacters) {
  const std::string allowed = cp437("─│┌┐└┘├┤┬┴┼ ");
  for (const std::string& line : artOf(vorbeckProfile(), {6, 7, 71})) {
    for (char c : line.substr(10, 27)) EXPECT_NE(allowed.find(c), std::string::npos);
  }
}

TEST(ProfilesTest, QuandrelBoxLayout) {
  const std::vector<std::string> art = artOf(quandrelProfile(), {8, 6, 49});
  ASSERT_EQ(art.size(), 6u);
  const std::string edge(32, '\xcd');
  EXPECT_EQ(art[0], std::string(15, ' ') + cp437("╔") + edge + cp437("╗"));
  EXPECT_EQ(art[5], std::string(15, ' ') + cp437("╚") + edge + cp437("╝"));
  EXPECT_EQ(art[1], std::string(15, ' ') + cp437("║") + "      Quandrel" + std::string(18, ' ') +
                        cp437("║"));
  const std::string allowed = cp437("═║╔╗╚╝╠╣╦╩╬ ");
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(art[i].substr(0, 16), std::string(15, ' ') + cp437("║"));
    EXPECT_EQ(art[i].substr(16, 6), "      ");
    EXPECT_NE(art[i][22], ' ') << "lettering starts with the name";
    EXPECT_EQ(art[i][48], cp437("║")[0]);
    for (char c : art[i].substr(16, 32)) EXPECT_NE(allowed.find(c), std::string::npos);
  }
}

}  // namespace
}  // namespace door
