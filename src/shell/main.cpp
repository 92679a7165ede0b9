// The entry: settings from the environment, the terminal, and the run.
#include <signal.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/command_line_backend.h"
#include "platform/files/start_directory.h"
#include "platform/system/settings.h"
#include "platform/terminal/terminal_backend.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/text_form_commands.h"
#include "store/data_file.h"
#include "store/data_file_rescue.h"

namespace {

// On a signal that ends the run the terminal is already restored (or, while
// a command runs, left to the command): put what the user had not saved in
// a safe place and say where. data is the run's context.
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
    if (command.action == hs::CommandLine::kExit) return command.status;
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
    hs::run_program(ctx, command);
}
