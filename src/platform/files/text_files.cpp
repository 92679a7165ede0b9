#include "platform/files/text_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/file_layer.h"
#include "platform/system/signals.h"

namespace hs {

namespace {

// The temporary file in use, for the signal handler, which may only call
// what is safe in a handler; and, when a signal is to keep it, the note that
// says so.
char temp_path[PATH_MAX] = {};
char keep_note[PrivateTempFile::kKeepNoteMax] = {};
size_t keep_note_length = 0;

signals::HandlerStretch removing;  // while the file is there

void remove_and_end(int signal) {
    if (keep_note_length > 0) {
        if (write(STDERR_FILENO, keep_note, keep_note_length) < 0) {
        }
    } else if (temp_path[0]) {
        unlink(temp_path);
    }
    // SA_RESETHAND has put the default back: the signal ends the process.
    raise(signal);
}

// Runs change with every signal blocked, so that no handler sees it half
// made.
template <typename Change>
void with_signals_blocked(const Change& change) {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    change();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

bool read_text_file(const char* path, size_t max, std::string& out, std::string& why) {
    FileLayer& files = system_file_layer();
    const bool standard_input = std::strcmp(path, "-") == 0;
    // The text is the user's input, read as a stream: a pipe (<(command),
    // /dev/stdin) or a FIFO with its writer serves as well as a file. Never
    // as the controlling terminal, though.
    const int fd = standard_input ? STDIN_FILENO : ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = describe_error(errno);
        return false;
    }
    out.clear();
    char buffer[16 * 1024];
    bool ok = true;
    for (;;) {
        const ssize_t n = files.read(fd, buffer, sizeof buffer);
        if (n < 0) {
            why = describe_error(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > max) {
            why = "it is too large to be a text form of a data file";
            ok = false;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    if (!standard_input) files.close(fd);
    return ok;
}

PrivateTempFile::~PrivateTempFile() {
    if (!temp_path[0]) return;
    with_signals_blocked([] {
        unlink(temp_path);
        temp_path[0] = '\0';
        keep_note_length = 0;
        removing.end();
    });
}

const char* PrivateTempFile::path() const {
    return temp_path;
}

void PrivateTempFile::keep_on_signal(const char* note) {
    with_signals_blocked([note] {
        keep_note_length = 0;
        if (!note) return;
        const size_t length = std::strlen(note);
        if (length >= sizeof keep_note) return;
        std::memcpy(keep_note, note, length + 1);
        keep_note_length = length;
    });
}

bool PrivateTempFile::create(const char* name_hint, std::string_view contents, std::string& why) {
    const char* places[2];
    spare_directories(places);
    const char* dir = places[0];
    char path[PATH_MAX];
    if (std::snprintf(path, sizeof path, "%s/hopscotter-%s.XXXXXX", dir, name_hint) >=
        static_cast<int>(sizeof path)) {
        why = "the temporary directory's name is too long";
        return false;
    }

    // Signals wait while the file is made and its handlers go in, so that
    // no moment leaves it behind.
    struct sigaction remove = {};
    remove.sa_handler = remove_and_end;
    remove.sa_flags = SA_RESETHAND;
    sigemptyset(&remove.sa_mask);
    signals::ending_signal_set(remove.sa_mask);
    FileLayer& files = system_file_layer();
    int fd = -1, error = 0;
    with_signals_blocked([&] {
        fd = files.create_temp(path, 0600);
        error = errno;
        if (fd < 0) return;
        std::memcpy(temp_path, path, std::strlen(path) + 1);
        // A signal that whoever started the program ignored (nohup) ends
        // nothing, so it stays ignored and the file stays.
        removing.begin(remove.sa_mask, remove);
    });
    if (fd < 0) {
        why = std::string("cannot create a file in ") + dir + ": " + std::strerror(error);
        return false;
    }
    const bool written = files.write_all(fd, contents.data(), contents.size());
    const bool closed = files.close(fd) == 0;
    if (!written || !closed) {
        why = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace hs
