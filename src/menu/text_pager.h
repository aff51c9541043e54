#pragma once

namespace door {

struct Door;

// Pages HELP.INF (lineText "1") or files.lst ("2") to the caller.
void showTextFile(Door& door);

}  // namespace door
