// What curses paints, caught before it becomes a system call. ncurses
// writes its output with write(2) on the descriptor of the file it was
// started on, a piece at a time (when its buffer of about one screenful is
// full, at the end of each update, at each change of the cursor's
// visibility). The program defines write itself (curses_writes.cpp): a
// write to the one descriptor named here goes into the answer's buffer,
// with no system call, and every other write goes to the system unchanged.
// So the terminal gets each answer in the one write the buffer makes, and
// a trace of the program's system calls shows just that one.
#pragma once

namespace hs {

class OutputBuffer;

// From now on the writes to fd go into the buffer; a null buffer ends it.
void capture_writes(int fd, OutputBuffer* into);

}  // namespace hs
