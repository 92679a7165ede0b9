#include "support/traced_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace hs::test {

namespace {

// Waits for the traced child's next stop or end.
bool wait_for(pid_t pid, int* status) {
    for (;;) {
        const pid_t r = waitpid(pid, status, __WALL);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

}  // namespace

TracedEnd signal_at_system_call(const ProgramStart& start, int n, int signal) {
    const pid_t pid = fork();
    if (pid < 0) return {TracedEnd::kRefused, 0, 0};
    if (pid == 0)
        become_program(start, [] {
            if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
            raise(SIGSTOP);
        });
    int status = 0;
    if (!wait_for(pid, &status) || !WIFSTOPPED(status)) {
        waitpid(pid, &status, 0);
        return {TracedEnd::kRefused, 0, status};
    }
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
    // System calls count from the end of the exec: the program's own.
    bool execed = false, in_call = false;
    int calls = 0;
    int pass_on = 0;  // a signal the stop was for, handed on
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(pass_on)) != 0) break;
        pass_on = 0;
        if (!wait_for(pid, &status)) break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) return {TracedEnd::kEnded, calls, status};
        if (!WIFSTOPPED(status)) continue;
        const int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            in_call = !in_call;
            if (!execed || !in_call) continue;
            if (++calls < n) continue;
            // The signal comes as the call is about to be made; the program
            // then goes on untraced, as it would have.
            kill(pid, signal);
            ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
            wait_for_end(pid, &status, 10000);
            return {TracedEnd::kSignalled, calls, status};
        }
        if (stop == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXEC) {
            execed = true;
            in_call = true;  // the exec's own exit stop comes next
            continue;
        }
        if (stop != SIGTRAP && stop != SIGSTOP) pass_on = stop;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return {TracedEnd::kRefused, calls, status};
}

}  // namespace hs::test
