#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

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
    close(pipe_fds[1]);
    ChildResult result{"", 0};
    char chunk[256];
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;)
        result.text.append(chunk, static_cast<size_t>(n));
    close(pipe_fds[0]);
    waitpid(child, &result.status, 0);
    return result;
}

std::optional<std::string> unprivileged(const std::function<std::string()>& body) {
    static const std::string kRefused = "!could not drop privileges";
    const auto result = run_in_child([&] {
        if (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) return body();
        return kRefused;
    });
    if (!result || result->text == kRefused) return std::nullopt;
    return result->text;
}

}  // namespace hs::test
