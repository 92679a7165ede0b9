// What the program sends the terminal for one answer, gathered so that it
// leaves in one write: the terminal backend's own bytes (its modes, its
// queries, the command screen) and what curses paints, in the order they
// were made.
//
// curses never writes to the terminal itself. It is started on a file of
// its own (curses_file()), and every write it makes to that file's
// descriptor is caught on its way (curses_writes.h) and lands here, after
// what was gathered before; nothing reaches the file. Over a network link
// each write may become a packet of its own; the terminal gets one.
//
// The buffer has a fixed size; an answer that does not fit goes out in
// more than one write, in order, and nothing is lost.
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

    // Makes the file for curses and catches its writes. False, errno
    // saying why, when the system gives none.
    bool open();
    void close();
    // The output to start curses on.
    FILE* curses_file() const { return file_; }

    // Adds bytes after everything gathered so far, curses' included.
    void add(const char* bytes, size_t len);
    // Hands everything gathered to the sink in one piece, if there is any.
    void send();
    // How much is gathered and not sent yet, and a cut back to that much:
    // for what curses sends that must not reach the terminal.
    size_t gathered() const { return len_; }
    void cut_back(size_t len) {
        if (len < len_) len_ = len;
    }
    // Throws away everything gathered.
    void drop() { len_ = 0; }

  private:
    static constexpr size_t kCapacity = 64 * 1024;

    // Room for at least one byte, made by handing the full buffer over.
    size_t room();
    // Hands the buffer as it is to the sink.
    void hand_over();

    Sink sink_;
    void* owner_;
    FILE* file_ = nullptr;
    size_t len_ = 0;
    char bytes_[kCapacity];
};

}  // namespace hs
