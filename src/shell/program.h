// The program's start-up, its one key loop and the way out.
#pragma once

#include "screen/key_reader.h"
#include "shell/command_line.h"
#include "store/context.h"

namespace hs {

// Starts on the data file the command line's extension names (none:
// hopper.dat) and runs the key loop until the user leaves; never returns.
// An extension the command line refused ends the run at once, with the
// file access message.
[[noreturn]] void run_program(Context& ctx, const CommandLine& command = CommandLine{});

// Where the loop goes on after a key: redraw everything (1), the operation
// pane (2), the page indicator (3), or read the next key (4).
enum Stage { kRedrawAll = 1, kRedrawOperationPane = 2, kRedrawIndicator = 3, kReadKey = 4 };

// Hands one key code to the operation that owns it.
Stage dispatch(Context& ctx, KeyCode code);

}  // namespace hs
