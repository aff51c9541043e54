#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "terminal/colour.h"

namespace door {

struct Door;

// Told the answer the moment Enter ends it, before anything that may end
// the door: what must not be lost with the door can be taken in hand.
using AnswerEntered = std::function<void(const std::string&)>;

// Edits one line and returns it at Enter. Ends the door when a remote
// caller leaves the line unfinished past the idle limit.
std::string editLine(Door& door, const AnswerEntered& entered = {});
// The question in the colour with the line left open, then the answer
// read; events are served after each.
std::string ask(Door& door, Colour colour, std::string_view question,
                const AnswerEntered& entered = {});

}  // namespace door
