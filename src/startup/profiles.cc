#include "startup/profiles.h"

#include <span>
#include <string_view>

#include "device/cp437.h"

namespace door {
namespace {

constexpr int kArtColour = 6;
constexpr int kBelowArtColour = 9;

// The name in box-drawing letters beside a cassette in a double frame.
constexpr std::string_view kVorbeckBanner[] = {
    "                                        ╔═════════════════════════════╗",
    "          ──┬─┬─┬──                     ║▒▒▒▒▒▒▒▒▒▒▒▒▒▒*▒▒▒▒▒▒▒▒▒▒▒▒▒▒║",
    "            │ │ │         │        │    ║█████▀▀▀▀▀█████████▀▀▀▀▀█████║",
    "            └┐│┌┘         │        │┌   ║█████     █████████     █████║",
    "             │││    ┌┐ ┌─ ├┐ ┌┐ ┌─ ├┘   ║█████▄▄▄▄▄█████████▄▄▄▄▄█████║",
    "             └┼┘    ││ │  ││ ├┘ │  ├┐   ║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒║",
    "              │     └┘ │  └┘ └─ └─ │└   ╚═════════════════════════════╝",
};

// The name, then the name again in double-line letters, in one frame.
constexpr std::string_view kQuandrelBox[] = {
    "               ╔════════════════════════════════╗",
    "               ║      Quandrel                  ║",
    "               ║      ╔═╗           ║       ║   ║",
    "               ║      ║ ║ ║║ ╔╗ ╔╗ ╔╣ ╔═ ╔╗ ║   ║",
    "               ║      ╚═╬ ╚╝ ╚╩ ║║ ╚╝ ║  ╚═ ╚═  ║",
    "               ╚════════════════════════════════╝",
};

void addLines(std::vector<HeadLine>& lines, std::size_t count, std::optional<int> colour,
              std::string_view text) {
  for (std::size_t i = 0; i < count; ++i) lines.push_back({colour, std::string(text)});
}

void addArt(std::vector<HeadLine>& lines, std::span<const std::string_view> art) {
  for (std::string_view line : art) lines.push_back({kArtColour, cp437FromUtf8(line)});
}

VariantProfile makeVorbeck() {
  VariantProfile profile{"Vorbeck",
                         "         Vorbeck Returning you to the ",
                         "                      Exit Vorbeck (Y/N)? ",
                         true,
                         {},
                         "KVRN2"};
  std::vector<HeadLine>& lines = profile.headLines;
  addLines(lines, 1, std::nullopt, " ");
  addLines(lines, 1, std::nullopt, "");
  addLines(lines, 4, kArtColour, "");
  addArt(lines, kVorbeckBanner);
  addLines(lines, 2, kBelowArtColour, "");
  return profile;
}

VariantProfile makeQuandrel() {
  VariantProfile profile{"Quandrel",
                         "         Quandrel Returning you to the ",
                         "                   Run Quandrel Agian (Y/N)? ",
                         false,
                         {},
                         "KVRN1"};
  std::vector<HeadLine>& lines = profile.headLines;
  addLines(lines, 7, std::nullopt, " ");
  addLines(lines, 1, std::nullopt, "");
  addArt(lines, kQuandrelBox);
  addLines(lines, 1, kArtColour, " ");
  return profile;
}

}  // namespace

const VariantProfile& vorbeckProfile() {
  static const VariantProfile profile = makeVorbeck();
  return profile;
}

const VariantProfile& quandrelProfile() {
  static const VariantProfile profile = makeQuandrel();
  return profile;
}

}  // namespace door
