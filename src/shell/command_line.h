// The command line and the settings taken from the environment before the
// screen is touched: the options, the drive map and the default codeword.
#pragma once

#include <cstddef>

#include "shell/shell_function.h"
#include "store/context.h"

namespace hs {

struct CommandLine {
    enum Action { kRun, kInit, kExport, kImport, kEdit, kShell, kExit } action = kRun;
    int status = 0;                  // for kExit
    const char* argument = nullptr;  // the data file extension as given, when given
    // The argument in code page 437, converted from the locale's encoding as
    // typed text is (empty when there is none), or refused: a character
    // without that form, or no data file extension (more than four
    // characters, a path separator, "." or "..", or beginning "exe" or
    // "com"; see extension_allowed).
    char extension[16] = {};
    bool extension_refused = false;
    bool empty_starter = false;       // --init --empty
    const char* text_file = nullptr;  // --import FILE ("-" for standard input)
    // --cd-file FILE: where the directory the user leaves the program in
    // goes, for the shell to follow (platform/files/cd_file.h).
    const char* cd_file = nullptr;
    Shell shell = Shell::kBash;           // --shell SHELL
    const char* function_name = nullptr;  // --cmd NAME; for --shell, "hop" when not given
};

// Reads the options, wherever they stand, up to a "--" after which every
// argument is an extension. --help (-h) and --version (-V) print and ask
// for exit 0; an unknown option prints one line on standard error and asks
// for exit 255, and wrong usage (a missing value, two commands, too many
// arguments for one, an unknown shell, a --cmd NAME that cannot name a
// function) asks for exit 2. Each exit keeps the --cd-file given before it.
// The locale is set before.
CommandLine parse_command_line(int argc, char** argv);

// The drive map, where the parameter answers are kept (HOPSCOTTER_HISTORY,
// XDG_STATE_HOME, HOME), and HOPSCOTTER_DEFAULT_CODEWORD, which is taken out
// of the environment so that no command can read it. False with a one-line
// reason when the program cannot run.
bool configure_run(Context& ctx, char* error, size_t error_cap);

// Names the data file for the command's extension (none: hopper.dat) in
// ctx.state and puts its host path into path. False, with one line on
// standard error, when the extension is refused or the path does not fit.
bool name_data_file(Context& ctx, const CommandLine& command, char* path, size_t path_cap);

// Writes a starter data file (--init) into the root of the current drive;
// the exit status.
int write_starter_file(Context& ctx, const CommandLine& command);

}  // namespace hs
