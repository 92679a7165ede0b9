#include "platform/system/editor.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/system/child_process.h"
#include "platform/system/settings.h"

namespace hs {

namespace {

// A program on PATH. Empty and relative entries are passed over, so that
// no editor is ever taken from the current directory.
std::string find_on_path(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    for (const char* p = path; *p;) {
        const char* end = std::strchr(p, ':');
        const std::string dir(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
        p = end ? end + 1 : p + dir.size();
        if (dir.empty() || dir[0] != '/') continue;
        std::string candidate = dir + "/" + program;
        if (is_executable_file(candidate.c_str())) return candidate;
    }
    return {};
}

const char* from_environment(const char* name) {
    const char* value = read_setting(name);
    return value && value[0] ? value : nullptr;
}

}  // namespace

int run_editor(const char* path, std::string& name) {
    // A setting may hold options ("emacs -nw", "code --wait"), so it is
    // given to the shell, with the file as its first argument.
    const char* setting = from_environment("VISUAL");
    if (!setting) setting = from_environment("EDITOR");
    std::string program, shell_line;
    if (setting) {
        name = setting;
        shell_line = std::string(setting) + " \"$1\"";
    } else {
        for (const char* candidate : {"editor", "vi"}) {
            program = find_on_path(candidate);
            if (!program.empty()) break;
        }
        if (program.empty()) {
            name.clear();
            return -1;
        }
        name = program;
    }

    // What the waiting program ignores is the editor's to decide, unless
    // whoever started the program ignored it too.
    const ForegroundWait waiting;
    const char* const by_shell[] = {"/bin/sh", "-c", shell_line.c_str(), "sh", path, nullptr};
    const char* const direct[] = {program.c_str(), path, nullptr};
    const pid_t pid = start_program(setting ? by_shell : direct, nullptr,
                                    waiting.interrupt_was_ignored(), waiting.quit_was_ignored());
    if (pid < 0) return -1;
    int wait_status = 0;
    pid_t r;
    do r = waitpid(pid, &wait_status, 0);
    while (r < 0 && errno == EINTR);
    return r == pid ? command_status(wait_status) : -1;
}

}  // namespace hs
