#include "platform/system/editor.h"

#include <limits.h>

#include <cstring>

#include "platform/system/child_process.h"
#include "platform/system/settings.h"

namespace hs {

int run_editor(const char* path, std::string& name) {
    // A setting may hold options ("emacs -nw", "code --wait"), so it is
    // given to the shell, with the file as its first argument.
    const char* setting = read_setting("VISUAL");
    if (!setting) setting = read_setting("EDITOR");
    char program[PATH_MAX] = {};
    std::string shell_line;
    if (setting) {
        name = setting;
        shell_line = std::string(setting) + " \"$1\"";
    } else {
        if (!find_on_path("editor", program, sizeof program) &&
            !find_on_path("vi", program, sizeof program)) {
            name.clear();
            return -1;
        }
        name = program;
    }

    // What the waiting program ignores is the editor's to decide, unless
    // whoever started the program ignored it too.
    const ForegroundWait waiting;
    const char* const by_shell[] = {"/bin/sh", "-c", shell_line.c_str(), "sh", path, nullptr};
    const char* const direct[] = {program, path, nullptr};
    const pid_t pid = start_program(setting ? by_shell : direct, nullptr,
                                    waiting.interrupt_was_ignored(), waiting.quit_was_ignored());
    if (pid < 0) return -1;
    int wait_status = 0;
    return wait_for_end(pid, wait_status) ? command_status(wait_status) : -1;
}

}  // namespace hs
