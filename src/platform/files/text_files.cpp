#include "platform/files/text_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/files/file_layer.h"
#include "platform/system/signals.h"

namespace hs {

namespace {

// The temporary file in use, for the signal handler, which may only call
// what is safe in a handler.
char temp_path[PATH_MAX] = {};

using signals::kEndingSignals;
constexpr size_t kEndingCount = std::size(kEndingSignals);
struct sigaction before[kEndingCount];

void remove_and_end(int signal) {
    if (temp_path[0]) unlink(temp_path);
    // SA_RESETHAND has put the default back: the signal ends the process.
    raise(signal);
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
    unlink(temp_path);
    temp_path[0] = '\0';
    for (size_t i = 0; i < kEndingCount; ++i) sigaction(kEndingSignals[i], &before[i], nullptr);
}

const char* PrivateTempFile::path() const {
    return temp_path;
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
    for (const int signal : kEndingSignals) sigaddset(&remove.sa_mask, signal);
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    FileLayer& files = system_file_layer();
    const int fd = files.create_temp(path, 0600);
    if (fd >= 0) {
        std::memcpy(temp_path, path, std::strlen(path) + 1);
        // A signal that whoever started the program ignored (nohup) ends
        // nothing, so it stays ignored and the file stays.
        for (size_t i = 0; i < kEndingCount; ++i)
            signals::catch_unless_ignored(kEndingSignals[i], remove, &before[i]);
    }
    const int error = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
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
