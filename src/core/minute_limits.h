#pragma once

#include <string>
#include <string_view>

namespace door {

// What KVRN.CFG's idle limit and allowance make of a visit, said the same
// way by the directory check and the visit log. Each text follows the
// item's value in quotes; an empty one means the value works as meant.

// The idle limit: a remote caller who leaves a line unfinished that many
// minutes is logged off. 0, a text without a number and a negative value
// log every remote caller off at the first prompt; a value beyond any
// number ends the visit at its first prompt.
std::string idleLimitProblem(std::string_view text);
// The minutes allowed in the door: 0, no number or a negative value leave
// the caller no time at all; one beyond any number ends the door at
// start-up.
std::string allowanceProblem(std::string_view text);

}  // namespace door
