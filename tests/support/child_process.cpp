/*
 * Runs a function in a forked child and carries its returned string back to the parent through a
 * pipe, with the wait status beside it. run_in_child does the forking; the other two wrap the
 * caller's body in a lambda that first changes the child's limits or ids, so the parent keeps its
 * own.
 */
#include "support/child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace hs::test {

std::optional<ChildResult> run_in_child(const std::function<std::string()>& body) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(pipe_fds[0]);
        const std::string result = body();
        if (write(pipe_fds[1], result.data(), result.size()) < 0) _exit(1);
        _exit(0);
    }
    // The parent must close its copy of the write end, because read gives 0 only once no writer is
    // left. Reading comes before waitpid, as a child with more to say than the pipe holds blocks
    // until it is drained.
    close(pipe_fds[1]);
    ChildResult result{"", 0};
    char chunk[256];
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;)
        result.text.append(chunk, static_cast<size_t>(n));
    close(pipe_fds[0]);
    waitpid(child, &result.status, 0);
    return result;
}

namespace {

// The amount of memory the process has mapped, from /proc.
long mapped_bytes() {
    std::ifstream in("/proc/self/status");
    std::stringstream status;
    status << in.rdbuf();
    const std::string text = status.str();
    const size_t at = text.find("VmSize:");
    // The 7 skips "VmSize:" itself and atol skips the blanks after it. The figure is in kB, so
    // 10000 gives 10240000 bytes.
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 7) * 1024;
}

}  // namespace

std::optional<ChildResult> run_short_of_memory(const std::function<std::string()>& body) {
    return run_in_child([&] {
        const long mapped = mapped_bytes();
        if (mapped < 0) return std::string("!no VmSize");
        const auto room = static_cast<rlim_t>(mapped + (4 << 20));
        const struct rlimit limit = {room, room};
        setrlimit(RLIMIT_AS, &limit);
        return body();
    });
}

std::optional<std::string> unprivileged(const std::function<std::string()>& body) {
    static const std::string kRefused = "!could not drop privileges";
    const auto result = run_in_child([&] {
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) return body();
        return kRefused;
    });
    if (!result || result->text == kRefused) return std::nullopt;
    return result->text;
}

}  // namespace hs::test
