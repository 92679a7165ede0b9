/*
 * Forks a child that turns itself into the program under test, and learns of its end by polling
 * waitpid. StartedProgram keeps the pid and, once the child is reaped, its wait status. The flag
 * ended_ guards both: the accessors decode the status only when it is set, and the destructor then
 * leaves the pid alone, since the system may have given it to another process.
 */
#include "support/started_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace hs::test {

namespace {

void redirect(const std::string& path, int fd, int flags) {
    // O_CLOEXEC drops this extra descriptor at exec, while the copy that dup2 makes stays open.
    const int opened = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (opened < 0) _exit(126);
    dup2(opened, fd);
}

}  // namespace

void become_program(const ProgramStart& start, void (*before_exec)()) {
    std::vector<std::string> words = {HS_BINARY};
    words.insert(words.end(), start.args.begin(), start.args.end());
    // The pointers lead into words, which must not change from here until execv.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (const auto& [name, value] : start.env) setenv(name.c_str(), value.c_str(), 1);
    // The directory changes before the streams are opened, so relative stream paths are resolved
    // there.
    if (!start.directory.empty() && chdir(start.directory.c_str()) != 0) _exit(126);
    redirect(start.input, STDIN_FILENO, O_RDONLY);
    redirect(start.output, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(start.error, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    // The program's own process group: a signal meant for it reaches no
    // one else, and the test's terminal (if any) is not the program's.
    setsid();
    if (before_exec) before_exec();
    execv(argv[0], argv.data());
    _exit(127);
}

bool wait_for_end(pid_t pid, int* status, int timeout_ms, bool kill_when_late) {
    // Counts the naps, not real time: with a timeout of 5 the child is checked at 0, 2, 4 and 6.
    for (int waited = 0;; waited += 2) {
        const pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        if (r < 0) return false;
        if (waited >= timeout_ms) break;
        usleep(2000);
    }
    if (!kill_when_late) return false;
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
    return false;
}

StartedProgram::StartedProgram(const ProgramStart& start) {
    pid_ = fork();
    if (pid_ == 0) become_program(start);
}

StartedProgram::~StartedProgram() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool StartedProgram::wait(int timeout_ms) {
    if (pid_ <= 0) return false;
    // A program that has not ended yet runs on: the test may have more for it.
    if (!ended_) ended_ = wait_for_end(pid_, &status_, timeout_ms, false);
    return ended_;
}

int StartedProgram::signal() const {
    return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

int StartedProgram::exit_status() const {
    return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

}  // namespace hs::test
