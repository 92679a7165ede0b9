// The entry: settings from the environment, the terminal, and the run.
#include <signal.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/command_line_backend.h"
#include "platform/files/cd_file.h"
#include "platform/files/start_directory.h"
#include "platform/system/settings.h"
#include "platform/terminal/terminal_backend.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/shell_function.h"
#include "shell/text_form_commands.h"
#include "store/data_file.h"
#include "store/data_file_rescue.h"

namespace {

// On a signal that ends the run, before the terminal is restored (which may
// wait for a terminal that has stopped reading), or at once while a command
// runs: put what the user had not saved in a safe place and say where. data
// is the run's context.
void on_signal(void* data, int signal) {
    hs::Context& ctx = *static_cast<hs::Context*>(data);
    char what[64];
    if (signal == SIGHUP)
        std::snprintf(what, sizeof what, "the terminal hung up");
    else if (signal == SIGTERM)
        std::snprintf(what, sizeof what, "terminated");
    else if (signal == SIGINT)
        std::snprintf(what, sizeof what, "interrupted");
    else if (const char* name = sigabbrev_np(signal))
        std::snprintf(what, sizeof what, "ended by SIG%s", name);
    else
        std::snprintf(what, sizeof what, "ended by signal %d", signal);
    hs::note_signal_ending(ctx, what);
}

// The run's last step once it ends with its status, not by a signal: the
// directory goes to the shell function on status 0. data is the cd file.
void hand_over_directory(void* data, int status) {
    char error[512];
    if (!static_cast<hs::CdFile*>(data)->finish(status, error, sizeof error))
        std::fprintf(stderr, "%s\n", error);
}

// --export, --import and --edit, which never take over the terminal.
int run_text_command(const hs::CommandLine& command) {
    static hs::CommandLineBackend backend;
    static hs::Platform platform(backend);
    static hs::Context ctx(platform);
    const hs::StartDirectory start;
    char error[512];
    if (!hs::configure_run(ctx, error, sizeof error)) {
        std::fprintf(stderr, "%s\n", error);
        return hs::kWrongUsage;
    }
    start.go_back();
    switch (command.action) {
        case hs::CommandLine::kExport:
            return hs::export_data_file(ctx, command);
        case hs::CommandLine::kImport:
            return hs::import_data_file(ctx, command);
        default:
            return hs::edit_data_file(ctx, command);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Only the character set matters to the program (UTF-8 or not); the
    // other locale categories would each cost a file to load at start-up.
    std::setlocale(LC_CTYPE, "");

    const hs::CommandLine command = hs::parse_command_line(argc, argv);
    // Emptied whatever the command, a refused command line too (as far as
    // it was read; the shell function names the file first): only a
    // full-screen run that ends well writes into it. One that cannot be written is said before the
    // screen opens, and the run goes on without it.
    static hs::CdFile cd_file;
    if (command.cd_file) {
        char error[512];
        if (!cd_file.open(command.cd_file, error, sizeof error))
            std::fprintf(stderr, "%s\n", error);
    }
    if (command.action == hs::CommandLine::kExit) return command.status;
    if (command.action == hs::CommandLine::kShell) {
        if (hs::write_shell_function(command.shell, command.function_name, stdout)) return 0;
        std::fprintf(stderr, "hopscotter: the shell function could not be written: %s\n",
                     std::strerror(errno));
        return hs::kTextCommandFailed;
    }
    if (command.action == hs::CommandLine::kExport || command.action == hs::CommandLine::kImport ||
        command.action == hs::CommandLine::kEdit)
        return run_text_command(command);

    static hs::TerminalBackend terminal(hs::read_platform_settings());
    static hs::Platform platform(terminal);
    static hs::Context ctx(platform);

    char error[512];
    if (!hs::configure_run(ctx, error, sizeof error)) {
        std::fprintf(stderr, "%s\n", error);
        return 255;
    }
    if (command.action == hs::CommandLine::kInit) return hs::write_starter_file(ctx, command);

    if (!terminal.open(error, sizeof error)) {
        std::fprintf(stderr, "%s\n", error);
        return 255;
    }
    terminal.set_signal_hook(on_signal, &ctx);
    if (cd_file.is_open()) {
        ctx.cd_file = &cd_file;
        terminal.set_exit_step(hand_over_directory, &cd_file);
    }
    hs::run_program(ctx, command);
}
