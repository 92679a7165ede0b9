#include "platform/terminal/exit_notes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "platform/system/write_fully.h"
#include "platform/text/visible_text.h"

namespace hs {

ExitNotes::~ExitNotes() {
    if (spill_ >= 0) close(spill_);
}

void ExitNotes::keep(const char* line) {
    const size_t len = std::strlen(line) + 1;
    // Once lines go to the file, the later ones follow them there, so that
    // the order stays.
    if (spill_ < 0 && held_len_ + len <= sizeof held_) {
        std::memcpy(held_ + held_len_, line, len);
        held_len_ += len;
        return;
    }
    if (spill_ < 0) spill_ = memfd_create("hopscotter-notes", MFD_CLOEXEC);
    // The file keeps the lines as they are to be printed.
    if (spill_ >= 0 && write_visible_line(spill_, line)) return;
    write_visible_line(STDERR_FILENO, line);
}

void ExitNotes::print(int fd) {
    // A standard error that fails is past helping: there is nowhere else
    // to say so.
    for (size_t at = 0; at < held_len_; at += std::strlen(held_ + at) + 1)
        write_visible_line(fd, held_ + at);
    held_len_ = 0;
    if (spill_ < 0) return;
    char piece[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(spill_, piece, sizeof piece, at)) > 0; at += n)
        write_fully(fd, piece, static_cast<size_t>(n));
    close(spill_);
    spill_ = -1;
}

}  // namespace hs
