// What the program sends the terminal for one answer, gathered so that it
// leaves in one write: the terminal backend's own bytes (its modes, its
// queries, the command screen) and what curses paints, in the order they
// were made.
//
// curses never writes to the terminal itself. ncurses writes its output
// straight to the descriptor of the FILE it was started on, in pieces: when
// its own buffer (about one screenful) is full, after each cursor movement
// of its first session, and after each change of the cursor's visibility.
// So it is started on a file in memory (curses_file()), and whatever it has
// written there is taken into the buffer before the backend adds bytes of
// its own and before the buffer goes out. Over a network link each write
// may become a packet of its own; the terminal gets one.
//
// The buffer has a fixed size; an answer that does not fit goes out in
// more than one write, in order, and nothing is lost. Under a file size
// limit too small for a screenful (a write past it fails) there is no memory
// file: curses writes to the terminal itself, and so does every add(), at
// once, so that the order stays as it was made.
#pragma once

#include <cstddef>
#include <cstdio>

namespace hs {

class OutputBuffer {
  public:
    // Where gathered bytes go: the one function that writes to the terminal.
    using Sink = void (*)(void* owner, const char* bytes, size_t len);

    OutputBuffer(Sink sink, void* owner) : sink_(sink), owner_(owner) {}
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Makes the memory file for curses, unless a file size limit is too
    // small for it. False, errno saying why, when the system gives none.
    bool open();
    void close();
    // The output to start curses on: the memory file, or standard output.
    FILE* curses_file() const { return file_ ? file_ : stdout; }
    // Whether what curses writes waits in the memory file.
    bool holds_curses_output() const { return file_ != nullptr; }

    // Adds bytes after everything gathered so far, curses' included.
    void add(const char* bytes, size_t len);
    // Hands everything gathered to the sink in one piece, if there is any.
    void send();
    // Moves what curses has written so far into the buffer; add() and
    // send() do it first.
    void take_curses_output();
    // Throws away what curses has written since it was last taken in.
    void drop_curses_output();
    // Throws away everything gathered, curses' output included.
    void drop();

  private:
    static constexpr size_t kCapacity = 64 * 1024;

    // Room for at least one byte, made by handing the full buffer over.
    size_t room();
    // Hands the buffer as it is to the sink.
    void hand_over();

    Sink sink_;
    void* owner_;
    int fd_ = -1;
    FILE* file_ = nullptr;
    size_t len_ = 0;
    char bytes_[kCapacity];
};

}  // namespace hs
