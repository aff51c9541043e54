#pragma once

namespace door {

// The text pager's own: the lines paged in the visit, every file together.
// A float, as the count's pauses go by a single's arithmetic past 2^24.
struct PagerState {
  float lineCount = 0;
};

}  // namespace door
