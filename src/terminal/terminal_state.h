#pragma once

#include <string>

#include "device/caller_input.h"
#include "terminal/colour.h"

namespace door {

// The terminal layer's own, changed only by its routines: the colour output
// goes out in, whether the caller gets colour sequences, and the line
// editor's queued answers.
struct TerminalState {
  Colour currentColour = kBlack;
  bool ansiOn = false;
  std::string typeAhead;
  // What the caller's bytes make as keys: sequences dropped, UTF-8 taken.
  CallerInput callerInput;
  // A key of the answer being typed has been echoed since the last output:
  // a notice printed meanwhile (the minutes warning) follows it on the
  // same line.
  bool answerOpen = false;
  // The colour last set and what it made: the operator's attribute and the
  // caller's sequence. Nearly every line goes out in the colour of the line
  // before it, so the colour is compared rather than worked out again.
  Colour shownColour{-1};
  int shownAttribute = 0;
  std::string shownSequence;
};

}  // namespace door
