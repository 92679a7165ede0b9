#include "shell/command_line.h"

#include <string.h>  // explicit_bzero

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/file_layer.h"
#include "platform/system/held_endings.h"
#include "platform/system/secret_memory.h"
#include "platform/text/host_text.h"
#include "shell/program.h"
#include "shell/starter_file.h"
#include "store/codeword.h"
#include "store/data_file_format.h"
#include "store/data_file_name.h"

namespace hs {

namespace {

constexpr const char* kUsage =
    "Usage: hopscotter [EXT]\n"
    "       hopscotter --init [--empty] [EXT]\n"
    "       hopscotter --export [EXT]\n"
    "       hopscotter --import FILE [EXT]\n"
    "       hopscotter --edit [EXT]\n"
    "       hopscotter --help | --version\n"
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
    "\n"
    "Settings (environment):\n"
    "  HOPSCOTTER_DRIVE_<L>=DIR     map drive letter L (A-Z) to DIR; default C=$HOME\n"
    "  COMSPEC=PROGRAM              command interpreter, run as PROGRAM -c LINE\n"
    "                               (default /bin/sh)\n"
    "  ESCDELAY=MS                  wait after Esc for a key sequence (default 25);\n"
    "                               none where the terminal has the keyboard protocol\n"
    "                               (kitty, foot, WezTerm, ghostty, Alacritty 0.13+)\n"
    "  HOPSCOTTER_MOUSE=off         leave the mouse to the terminal (default: on)\n"
    "  HOPSCOTTER_DEFAULT_CODEWORD  text standing for an empty codeword (1-12 characters)\n"
    "  VISUAL, EDITOR               the editor for --edit (else editor or vi on PATH)\n"
    "\n"
    "Mouse: click a key to press it, a pane's heading to make it active; the wheel\n"
    "turns a pane's page. Shift+drag selects text in most terminals. A paste types\n"
    "into a field and presses no key anywhere else.\n"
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
    if (!line.argument) return;
    line.extension_refused = host_text_to_cp437(line.argument, locale_is_utf8(), line.extension,
                                                sizeof line.extension) != HostText::kConverted ||
                             !extension_allowed(line.extension);
    if (line.extension_refused) line.extension[0] = '\0';
}

// The arguments of --export, --import and --edit: FILE for --import, then
// at most one extension.
CommandLine text_form_options(CommandLine::Action action, int argc, char** argv, int i) {
    CommandLine line;
    line.action = action;
    const char* option = argv[i++];
    if (action == CommandLine::kImport) {
        if (i == argc) {
            std::fprintf(stderr, "hopscotter: --import needs a FILE (- for standard input)\n");
            return CommandLine{CommandLine::kExit, 2};
        }
        line.text_file = argv[i++];
    }
    if (i < argc) line.argument = argv[i++];
    convert_argument(line);
    if (i < argc) {
        std::fprintf(stderr, "hopscotter: %s takes %sat most one extension (try --help)\n", option,
                     action == CommandLine::kImport ? "a FILE and " : "");
        return CommandLine{CommandLine::kExit, 2};
    }
    return line;
}

// HOPSCOTTER_DEFAULT_CODEWORD, read once. It leaves the environment at once,
// so no command inherits it, and its bytes are wiped, so no command reads it
// either from where the program's environment began (/proc/PID/environ).
bool take_default_codeword(Context& ctx, char* error, size_t error_cap) {
    constexpr const char* kName = "HOPSCOTTER_DEFAULT_CODEWORD";
    char* value = std::getenv(kName);
    if (!value) return true;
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
    if (result == HostText::kTooLong || codeword[0] == '\0') {
        std::snprintf(error, error_cap,
                      "hopscotter: HOPSCOTTER_DEFAULT_CODEWORD must have 1 to 12 characters");
        return false;
    }
    std::memcpy(ctx.default_codeword, codeword, std::strlen(codeword) + 1);
    return true;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine line;
    int i = 1;
    if (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(kUsage, stdout);
            line.action = CommandLine::kExit;
            return line;
        }
        if (std::strcmp(option, "--version") == 0) {
            std::printf("hopscotter release 2.4A (build %s)\n", HS_BUILD_VERSION);
            line.action = CommandLine::kExit;
            return line;
        }
        if (std::strcmp(option, "--init") == 0) {
            line.action = CommandLine::kInit;
            ++i;
            if (i < argc && std::strcmp(argv[i], "--empty") == 0) line.empty_starter = true, ++i;
            if (i < argc) line.argument = argv[i];
            convert_argument(line);
            return line;
        }
        if (std::strcmp(option, "--export") == 0)
            return text_form_options(CommandLine::kExport, argc, argv, i);
        if (std::strcmp(option, "--import") == 0)
            return text_form_options(CommandLine::kImport, argc, argv, i);
        if (std::strcmp(option, "--edit") == 0)
            return text_form_options(CommandLine::kEdit, argc, argv, i);
        std::fprintf(stderr, "hopscotter: unknown option '%s' (try --help)\n", option);
        line.action = CommandLine::kExit;
        line.status = 255;
        return line;
    }
    if (i < argc) line.argument = argv[i];
    convert_argument(line);
    return line;
}

bool configure_run(Context& ctx, char* error, size_t error_cap) {
    return take_default_codeword(ctx, error, error_cap) &&
           ctx.drives.configure_from_environment(error, error_cap);
}

bool name_data_file(Context& ctx, const CommandLine& command, char* path, size_t path_cap) {
    if (command.extension_refused) {
        std::fprintf(stderr, "hopscotter: '%s' cannot name a data file extension\n",
                     command.argument);
        return false;
    }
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
