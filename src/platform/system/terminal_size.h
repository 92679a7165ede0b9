// The size of the terminal on a descriptor, as the kernel keeps it: what
// the backend follows on a resize, and what the program's own lines are
// folded to.
#pragma once

namespace hs {

struct TerminalSize {
    int rows = 0;
    int cols = 0;  // not "columns": a macro of term.h
};

// The terminal's size on fd; 0x0 when fd is no terminal (a file, a pipe).
// A terminal may say 0 for either, too: it has not been told its size.
TerminalSize terminal_size(int fd);

}  // namespace hs
