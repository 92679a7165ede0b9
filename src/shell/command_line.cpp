#include "shell/command_line.h"

#include <string.h>  // explicit_bzero

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/file_layer.h"
#include "platform/files/state_directory.h"
#include "platform/system/held_endings.h"
#include "platform/system/secret_memory.h"
#include "platform/system/settings.h"
#include "platform/text/host_text.h"
#include "shell/program.h"
#include "shell/shell_function.h"
#include "shell/starter_file.h"
#include "shell/text_form_commands.h"
#include "store/codeword.h"
#include "store/data_file_format.h"
#include "store/data_file_name.h"

namespace hs {

namespace {

constexpr const char* kUsage =
    "Usage: hopscotter [--cd-file FILE] [EXT]\n"
    "       hopscotter --init [--empty] [EXT]\n"
    "       hopscotter --export [EXT]\n"
    "       hopscotter --import FILE [EXT]\n"
    "       hopscotter --edit [EXT]\n"
    "       hopscotter --shell bash|zsh|fish [--cmd NAME]\n"
    "       hopscotter -h | --help | -V | --version\n"
    "\n"
    "A full-screen menu shell: F1-F9 change to one of 90 working directories,\n"
    "A-Z and 0-9 run one of 360 command lines, $ in a command asks for a value.\n"
    "The keys live in hopper.dat (or hopper.EXT) in the root of the current drive.\n"
    "\n"
    "Keys: F1-F9 directory key   A-Z 0-9 operation key   F10 auto mode\n"
    "      Arrows/PgUp/PgDn/Home/End pane and page   Ins drive   Space report\n"
    "      [ show a key   ] program a key   = move/copy a key   - lock/free\n"
    "      ' load another data file   / colours   \\ blank   ; redraw   ? version\n"
    "      + help   Esc leave without saving   Tab save and leave\n"
    "      Ctrl+F find a key by a text in it (Enter alone: the next one)\n"
    "      Up/Down at a $ prompt: the answers given to it before\n"
    "\n"
    "Settings (environment; one set but empty counts as unset):\n"
    "  HOPSCOTTER_DRIVE_<L>=DIR     map drive letter L (A-Z) to DIR; default C=$HOME\n"
    "  COMSPEC=PROGRAM              command interpreter, run as PROGRAM -c LINE; a\n"
    "                               name without a slash is looked for on PATH\n"
    "                               (default /bin/sh)\n"
    "  ESCDELAY=MS                  wait after Esc for a key sequence (default 25);\n"
    "                               none where the terminal has the keyboard protocol\n"
    "                               (kitty, foot, WezTerm, ghostty, Alacritty 0.13+)\n"
    "  HOPSCOTTER_MOUSE=off         leave the mouse to the terminal (default: on)\n"
    "  HOPSCOTTER_CURSOR=on         show the cursor in text fields (default: hidden)\n"
    "  HOPSCOTTER_DEFAULT_CODEWORD  text standing for an empty codeword (1-12 characters)\n"
    "  HOPSCOTTER_HISTORY=off       keep no answers to $ prompts (default: kept in\n"
    "                               $XDG_STATE_HOME/hopscotter/history, where\n"
    "                               XDG_STATE_HOME defaults to ~/.local/state)\n"
    "  VISUAL, EDITOR               the editor for --edit (else editor or vi on PATH)\n"
    "\n"
    "Your shell can follow the hop: hopscotter --shell SHELL prints a shell function,\n"
    "hop (NAME with --cmd NAME), that runs hopscotter and then changes to the\n"
    "directory you left it in. Put one of these lines in your shell's start-up file:\n"
    "    ~/.bashrc                   eval \"$(hopscotter --shell bash)\"\n"
    "    ~/.zshrc                    eval \"$(hopscotter --shell zsh)\"\n"
    "    ~/.config/fish/config.fish  hopscotter --shell fish | source\n"
    "--cd-file FILE is what hop uses: when you leave with Esc or Tab after a\n"
    "directory key or Ins has moved you, FILE gets the directory you were in (its\n"
    "path alone, no line end); otherwise it is left empty.\n"
    "-- ends the options: hopscotter -- -x uses hopper.-x.\n"
    "\n"
    "Mouse: click a key to press it (or to answer a prompt that asks for a key),\n"
    "a pane's heading to make it active; the wheel turns a pane's page. Shift+drag\n"
    "selects text in most terminals. A paste types into a field and presses no key\n"
    "anywhere else.\n"
    "\n"
    "--init writes a starter data file (the demo keys, or none with --empty).\n"
    "--export writes the data file as text to standard output: the colours, the\n"
    "lock line, then one line a key, by pane and page:\n"
    "    [operation page 0]\n"
    "    A   LIST DIRECTORY       | ls -la | less\n"
    "    B   \"  CENTRED  \"        | \"echo \"\"hi\"\" \"\n"
    "A text with blanks at its ends or a leading quote, and a description with a\n"
    "bar, goes in double quotes, its quotes doubled; lines starting # are comments.\n"
    "--import writes the data file from such a text (FILE - is standard input);\n"
    "keys it does not list become empty. --edit opens the text in your editor\n"
    "and checks it when the editor ends: errors show as FILE:LINE: what is wrong.\n"
    "A locked data file asks for its codeword on the terminal first.\n"
    "Exit status of these three: 0 done, 1 not done (errors, a wrong codeword,\n"
    "a failed write, or you gave up), 2 wrong usage or no terminal.\n";

// The argument as the ' key's prompt would have it typed, and whether it
// can name a data file at all: the one place that decides its refusal.
void convert_argument(CommandLine& line) {
    // Without an argument the extension stays empty and unrefused, which names the default data
    // file.
    if (!line.argument) return;
    // The order matters: extension_allowed looks at the converted text, so it is asked only when
    // the conversion has succeeded.
    line.extension_refused = host_text_to_cp437(line.argument, locale_is_utf8(), line.extension,
                                                sizeof line.extension) != HostText::kConverted ||
                             !extension_allowed(line.extension);
    // run_program goes on after a refusal, so the refused text must not stay here: emptied, it
    // names the default file.
    if (line.extension_refused) line.extension[0] = '\0';
}

// The options, each with what it does: some choose the command (the
// action), some set what it works with. One that takes a value has it in
// the next argument or after an '=' (--cd-file=FILE).
enum class Option { kHelp, kVersion, kCommand, kEmpty, kImport, kShell, kCmd, kCdFile };

struct KnownOption {
    const char* name;
    char letter;        // the short form (-h), or 0
    const char* needs;  // what the value is, for a message; null: no value
    Option kind;
    CommandLine::Action action;  // the command it chooses; kRun: none
};

constexpr KnownOption kOptions[] = {
    {"--help", 'h', nullptr, Option::kHelp, CommandLine::kRun},
    {"--version", 'V', nullptr, Option::kVersion, CommandLine::kRun},
    {"--init", 0, nullptr, Option::kCommand, CommandLine::kInit},
    {"--empty", 0, nullptr, Option::kEmpty, CommandLine::kRun},
    {"--export", 0, nullptr, Option::kCommand, CommandLine::kExport},
    {"--import", 0, "a FILE (- for standard input)", Option::kImport, CommandLine::kImport},
    {"--edit", 0, nullptr, Option::kCommand, CommandLine::kEdit},
    {"--shell", 0, "a SHELL: bash, zsh or fish", Option::kShell, CommandLine::kShell},
    {"--cmd", 0, "a NAME for the function", Option::kCmd, CommandLine::kRun},
    {"--cd-file", 0, "a FILE", Option::kCdFile, CommandLine::kRun},
};

// The option that arg names, and where its value starts when it comes after an
// '='; null when arg is no option the program knows.
const KnownOption* find_option(const char* arg, const char** value) {
    *value = nullptr;
    for (const KnownOption& known : kOptions) {
        if (arg[1] == known.letter && arg[2] == '\0' && known.letter != 0) return &known;
        const size_t len = std::strlen(known.name);
        if (std::strncmp(arg, known.name, len) != 0) continue;
        if (arg[len] == '\0') return &known;
        if (arg[len] == '=' && known.needs) {
            *value = arg + len + 1;
            return &known;
        }
    }
    return nullptr;
}

// The option that chooses the command, for messages.
const char* action_option(CommandLine::Action action) {
    for (const KnownOption& known : kOptions)
        if (known.action == action) return known.name;
    return "";
}

// The status of an unknown option, which ends the program as a start that
// cannot go on does; wrong usage of a known one ends with kWrongUsage.
constexpr int kUnknownOption = 255;

// Says what is wrong in one line on standard error; the command line to
// give back, which ends the program with status. It keeps the --cd-file of
// line, read so far, so that the file is emptied all the same.
__attribute__((format(printf, 3, 4))) CommandLine wrong_usage(const CommandLine& line, int status,
                                                              const char* format, ...) {
    std::fputs("hopscotter: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputs(" (try --help)\n", stderr);
    CommandLine ending{CommandLine::kExit, status};
    ending.cd_file = line.cd_file;
    return ending;
}

// The arguments that are no options: the data file's extension, at most
// one for the commands that take one.
CommandLine with_operands(CommandLine line, const char* const* operands, int count) {
    const CommandLine::Action action = line.action;
    if (action == CommandLine::kShell && count > 0)
        return wrong_usage(line, kWrongUsage, "--shell takes no other argument: '%s'", operands[0]);
    if (action != CommandLine::kRun && count > 1)
        return wrong_usage(line, kWrongUsage, "%s takes %sat most one extension",
                           action_option(action),
                           action == CommandLine::kImport ? "a FILE and " : "");
    // The full-screen run looks at its first argument only, as it always has.
    if (count > 0) line.argument = operands[0];
    convert_argument(line);
    return line;
}

// HOPSCOTTER_DEFAULT_CODEWORD, read once. It leaves the environment at once,
// so no command inherits it, and its bytes are wiped, so no command reads it
// either from where the program's environment began (/proc/PID/environ).
// Set but empty, it is not set: the built-in default stands, and the empty
// variable leaves the environment all the same.
bool take_default_codeword(Context& ctx, char* error, size_t error_cap) {
    constexpr const char* kName = "HOPSCOTTER_DEFAULT_CODEWORD";
    // The environment's own bytes, which are the program's to overwrite.
    char* value = const_cast<char*>(read_setting(kName));
    if (!value) {
        unsetenv(kName);
        return true;
    }
    const SecretsHeld held;
    char codeword[kDefaultCodewordMax + 1];
    const WipeOnExit wipe(codeword, sizeof codeword);
    const HostText result = host_text_to_cp437(value, locale_is_utf8(), codeword, sizeof codeword);
    explicit_bzero(value, std::strlen(value));
    unsetenv(kName);
    if (result == HostText::kNoForm) {
        std::snprintf(error, error_cap,
                      "hopscotter: HOPSCOTTER_DEFAULT_CODEWORD holds a character that cannot "
                      "be typed at the codeword prompts");
        return false;
    }
    if (result == HostText::kTooLong) {
        std::snprintf(error, error_cap,
                      "hopscotter: HOPSCOTTER_DEFAULT_CODEWORD must have 1 to 12 characters");
        return false;
    }
    std::memcpy(ctx.default_codeword, codeword, std::strlen(codeword) + 1);
    return true;
}

// Whether the parameter answers are kept, and where: HOPSCOTTER_HISTORY off
// keeps none. The file is $XDG_STATE_HOME/hopscotter/history, and with no
// XDG_STATE_HOME that is an absolute path (the XDG rules pass over any
// other) ~/.local/state/hopscotter/history; without a HOME to go by either,
// the answers last for the run alone.
void configure_answers(Context& ctx) {
    ParameterAnswers& a = ctx.answers;
    a.kept = !setting_says_off(read_setting("HOPSCOTTER_HISTORY"));
    a.path[0] = '\0';
    if (!a.kept) return;
    char directory[sizeof a.path];
    if (!state_directory(directory, sizeof directory) ||
        std::snprintf(a.path, sizeof a.path, "%s/history", directory) >=
            static_cast<int>(sizeof a.path))
        a.path[0] = '\0';
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine line;
    bool help = false, version = false;
    const char* operands[2] = {};
    int operand_count = 0;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // "-" alone is an argument, as in every Linux tool.
        if (options_ended || arg[0] != '-' || arg[1] == '\0') {
            if (operand_count < 2) operands[operand_count] = arg;
            ++operand_count;
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            options_ended = true;
            continue;
        }
        const char* value = nullptr;
        const KnownOption* known = find_option(arg, &value);
        if (!known) return wrong_usage(line, kUnknownOption, "unknown option '%s'", arg);
        if (known->needs && !value) {
            if (i + 1 == argc)
                return wrong_usage(line, kWrongUsage, "%s needs %s", known->name, known->needs);
            value = argv[++i];
        }
        switch (known->kind) {
            case Option::kHelp:
                help = true;
                break;
            case Option::kVersion:
                version = true;
                break;
            case Option::kEmpty:
                line.empty_starter = true;
                break;
            case Option::kCmd:
                line.function_name = value;
                break;
            case Option::kCdFile:
                line.cd_file = value;
                break;
            case Option::kImport:
                line.text_file = value;
                break;
            case Option::kShell:
                if (!find_shell(value, &line.shell))
                    return wrong_usage(line, kWrongUsage, "unknown shell '%s': --shell takes %s",
                                       value, kKnownShells);
                break;
            case Option::kCommand:
                break;
        }
        const CommandLine::Action action = known->action;
        if (action == CommandLine::kRun) continue;
        if (line.action != CommandLine::kRun && line.action != action)
            return wrong_usage(line, kWrongUsage, "%s and %s cannot go together",
                               action_option(line.action), action_option(action));
        line.action = action;
    }

    if (help || version) {
        if (help)
            std::fputs(kUsage, stdout);
        else
            std::printf("hopscotter release 2.4A (build %s)\n", HS_BUILD_VERSION);
        line.action = CommandLine::kExit;
        line.status = 0;
        return line;
    }
    if (line.empty_starter && line.action != CommandLine::kInit)
        return wrong_usage(line, kWrongUsage, "--empty goes with --init");
    if (line.function_name && line.action != CommandLine::kShell)
        return wrong_usage(line, kWrongUsage, "--cmd goes with --shell");
    if (line.action == CommandLine::kShell && !line.function_name)
        line.function_name = kDefaultFunctionName;
    if (line.action == CommandLine::kShell && !usable_function_name(line.function_name))
        return wrong_usage(
            line, kWrongUsage,
            "--cmd '%s' cannot name the function: letters, digits, _ and - (not first), and "
            "none of the shells' own words",
            line.function_name);
    return with_operands(line, operands, operand_count);
}

bool configure_run(Context& ctx, char* error, size_t error_cap) {
    configure_answers(ctx);
    return take_default_codeword(ctx, error, error_cap) &&
           ctx.drives.configure_from_environment(error, error_cap);
}

bool name_data_file(Context& ctx, const CommandLine& command, char* path, size_t path_cap) {
    // extension_refused is set only when an argument was given, so command.argument is not null
    // here.
    if (command.extension_refused) {
        std::fprintf(stderr, "hopscotter: '%s' cannot name a data file extension\n",
                     command.argument);
        return false;
    }
    // The name has to be in ctx.state before the path is built from it, and it stays there even if
    // the path does not fit.
    data_file_name_for(command.extension, ctx.state.data_file_name,
                       sizeof ctx.state.data_file_name);
    if (!ctx.drives.host_root_file(ctx.state.data_file_name, path, path_cap)) {
        std::fprintf(stderr, "hopscotter: the drive's root path is too long\n");
        return false;
    }
    return true;
}

int write_starter_file(Context& ctx, const CommandLine& command) {
    const bool empty = command.empty_starter;
    char path[4096];
    if (!name_data_file(ctx, command, path, sizeof path)) return 255;

    const unsigned char* bytes = kDemoDataFile;
    size_t length = kDemoDataFile_size;
    if (empty) {
        ctx.state.colors = kDefaultColors;
        length = format_data_file(ctx.store, ctx.state, ctx.image, sizeof ctx.image);
        bytes = reinterpret_cast<const unsigned char*>(ctx.image);
    }
    // The file is there whole or not at all, and never over one that is;
    // a signal meanwhile lets it be written and said.
    const signals::EndingsHeld hold;
    if (!system_file_layer().create_file(path, bytes, length, 0600)) {
        std::fprintf(
            stderr, "hopscotter: cannot create %s: %s\n", path,
            errno == EEXIST ? "it exists already and is left as it is" : std::strerror(errno));
        return 255;
    }
    std::printf("hopscotter: wrote a starter data file %s (%s)\n", path,
                empty ? "no keys" : "the demo keys");
    return 0;
}

}  // namespace hs
