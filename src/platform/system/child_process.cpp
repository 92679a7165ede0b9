#include "platform/system/child_process.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/command_end.h"
#include "platform/system/folded_line.h"
#include "platform/system/settings.h"
#include "platform/system/signals.h"
#include "platform/system/write_fully.h"

namespace hs {

namespace {

constexpr const char* kFallbackInterpreter = "/bin/sh";

// The signals a ForegroundWait sets, in the order of its record.
constexpr int kWaitSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

void set_disposition(int signal, bool ignored) {
    struct sigaction sa = {};
    sa.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(signal, &sa, nullptr);
}

// In the child: the line that says why the command did not run, on standard
// error, folded to the terminal's width so that no word of it is cut by the
// terminal's wrap.
void say_not_run(const char* shown_directory, int err) {
    char line[4 * PATH_MAX + 256];
    std::snprintf(line, sizeof line, "hopscotter: the command did not run: %s: %s", shown_directory,
                  std::strerror(err));
    char folded[2 * sizeof line];
    const size_t n = fold_line(line, terminal_columns(STDERR_FILENO), folded, sizeof folded - 1);
    folded[n] = '\n';
    write_fully(STDERR_FILENO, folded, n + 1);
}

// Starts argv[0] with argv; when its exec fails, fallback (unless null or
// argv[0] itself) in its place with the same arguments.
pid_t start_child(char* argv[], const char* fallback, const char* directory,
                  const char* shown_directory, bool int_ignored, bool quit_ignored) {
    // The child reports a failed exec through this pipe; a successful exec
    // closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        set_disposition(SIGINT, int_ignored);
        set_disposition(SIGQUIT, quit_ignored);
        set_disposition(SIGTSTP, false);
        set_disposition(SIGXFSZ, signals::file_size_signal_was_ignored());
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The program's working directory normally is this one already;
        // going there again makes the command independent of that. A
        // directory that cannot be entered (its drive's disk is gone) runs
        // nothing: the command would otherwise run wherever the program
        // happens to be.
        int err = 0;
        if (directory && directory[0] && chdir(directory) != 0) {
            err = errno;
            say_not_run(shown_directory ? shown_directory : directory, err);
        } else {
            // A shell takes PWD for its current directory when it leads
            // there, so pwd in the command shows the links the user came by.
            if (directory && directory[0] == '/') setenv("PWD", directory, 1);
            execv(argv[0], argv);
            if (fallback && std::strcmp(argv[0], fallback) != 0) {
                argv[0] = const_cast<char*>(fallback);
                execv(fallback, argv);
            }
            err = errno;
        }
        if (write(report[1], &err, sizeof err) < 0) {
        }
        _exit(127);
    }
    close(report[1]);
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n > 0) {
        int status;
        wait_for_end(pid, status);
        return -1;
    }
    return pid;
}

}  // namespace

bool is_executable_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

bool find_on_path(const char* program, char* out, size_t cap) {
    const char* path = read_setting("PATH");
    if (!path || program[0] == '\0' || std::strchr(program, '/')) return false;
    const size_t name_len = std::strlen(program);
    for (const char* p = path; *p;) {
        const char* end = std::strchr(p, ':');
        const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        const char* dir = p;
        p = end ? end + 1 : p + len;
        if (len == 0 || dir[0] != '/' || len + 1 + name_len + 1 > cap) continue;
        std::memcpy(out, dir, len);
        out[len] = '/';
        std::memcpy(out + len + 1, program, name_len + 1);
        if (is_executable_file(out)) return true;
    }
    return false;
}

ForegroundWait::ForegroundWait() {
    struct sigaction ignore = {}, dfl = {};
    ignore.sa_handler = SIG_IGN;
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&ignore.sa_mask);
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGINT, &ignore, &before_[0]);
    sigaction(SIGQUIT, &ignore, &before_[1]);
    sigaction(SIGTSTP, &dfl, &before_[2]);
}

ForegroundWait::~ForegroundWait() {
    for (int i = 0; i < 3; ++i) sigaction(kWaitSignals[i], &before_[i], nullptr);
}

const char* command_interpreter(const char* comspec) {
    // Room for what PATH gives; a command starts at most once at a time.
    static char found[PATH_MAX];
    if (!comspec) return kFallbackInterpreter;
    if (std::strchr(comspec, '/'))
        return comspec[0] == '/' && is_executable_file(comspec) ? comspec : kFallbackInterpreter;
    return find_on_path(comspec, found, sizeof found) ? found : kFallbackInterpreter;
}

pid_t start_command(const char* interpreter, const char* line, const char* directory,
                    const char* shown_directory, bool int_ignored, bool quit_ignored) {
    char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>("-c"),
                    const_cast<char*>(line), nullptr};
    // An interpreter that names a file the system cannot run (no format it
    // knows, a #! line whose program is missing) is no interpreter: the line
    // goes to /bin/sh, as without one.
    return start_child(argv, kFallbackInterpreter, directory, shown_directory, int_ignored,
                       quit_ignored);
}

pid_t start_program(const char* const argv[], const char* directory, bool int_ignored,
                    bool quit_ignored) {
    // Without a fallback, argv is only read.
    return start_child(const_cast<char**>(argv), nullptr, directory, nullptr, int_ignored,
                       quit_ignored);
}

bool wait_for_end(pid_t pid, int& wait_status) {
    pid_t r;
    do r = waitpid(pid, &wait_status, 0);
    while (r < 0 && errno == EINTR);
    return r == pid;
}

int command_status(int wait_status) {
    const CommandEnd end = command_end(wait_status);
    return end.how == CommandEnd::kSignalled ? 128 + end.number : end.number;
}

}  // namespace hs
