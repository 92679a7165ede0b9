// The command line as Linux tools read theirs: options anywhere before a
// "--", short -h and -V, values in the next argument or after '=', unknown
// options refused (255) and wrong usage (2). What each gives is told in a
// short form: the action, then what it carries.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell_function.h"
#include "support/command_line_words.h"

namespace hs {
namespace {

// The switch has no default, so a compiler that checks enum switches can point out an action added
// without a name here. The "?" after it answers for a value that matches no case, and no expected
// string in the tables contains it.
std::string action_name(CommandLine::Action action) {
    switch (action) {
        case CommandLine::kRun:
            return "run";
        case CommandLine::kInit:
            return "init";
        case CommandLine::kExport:
            return "export";
        case CommandLine::kImport:
            return "import";
        case CommandLine::kEdit:
            return "edit";
        case CommandLine::kShell:
            return "shell";
        case CommandLine::kExit:
            return "exit";
    }
    return "?";
}

// The command line of the program given these arguments; what it said on
// standard error goes into err.
CommandLine parse(const std::vector<const char*>& argv, std::string& err) {
    // Both streams are captured before the parsing starts, because refusals are printed while the
    // arguments are read. GoogleTest allows one capture per stream at a time, so a test that calls
    // this must not have a capture of its own open.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const CommandLine line = test::command_line_of(argv);
    // The text is dropped, but the call is needed: it ends the capture and gives standard output
    // back to the test run.
    testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return line;
}

// "exit 2", or the action with its extension and whatever else it carries.
std::string parsed(const std::vector<const char*>& argv) {
    // The message is collected only because parse() needs somewhere to put it; the wording has a
    // test of its own further down.
    std::string err;
    const CommandLine line = parse(argv, err);
    // The parts are appended in a fixed order, whatever order the arguments came in: "bak
    // --cd-file=/tmp/f" and "--cd-file /tmp/f bak" both give "run [bak] cd /tmp/f".
    std::string out = action_name(line.action);
    if (line.action == CommandLine::kExit) out += " " + std::to_string(line.status);
    // A null argument means that none was given, which differs from an empty one: {} gives "run"
    // and {""} gives "run []". A refused extension shows as "!refused" in place of its text.
    if (line.argument)
        out += line.extension_refused ? " !refused" : std::string(" [") + line.extension + "]";
    if (line.empty_starter) out += " empty";
    if (line.text_file) out += std::string(" from ") + line.text_file;
    if (line.action == CommandLine::kShell) {
        // Indexed by the enum's value, so the names must stand in the enum's order. A shell added
        // to the enum needs a name here too, or the index runs past the end of the array.
        const char* shells[] = {"bash", "zsh", "fish"};
        out += std::string(" ") + shells[static_cast<int>(line.shell)] + " " + line.function_name;
    }
    // Not tied to an action, since a refused command line can still carry the file: "--cd-file f
    // --bogus" gives "exit 255 cd f".
    if (line.cd_file) out += std::string(" cd ") + line.cd_file;
    return out;
}

// One row of a table: the arguments without the program's name, and the short form that parsed()
// must give for them.
struct Case {
    std::vector<const char*> argv;
    std::string gives;
};

// The joined words become the trace, so a failure names the command line it belongs to. EXPECT_EQ
// lets the remaining rows run after a failed one.
void expect_each(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        std::string words;
        for (const char* word : c.argv) words += std::string(word) + " ";
        SCOPED_TRACE(words);
        EXPECT_EQ(parsed(c.argv), c.gives);
    }
}

// Repeating an option is accepted: a second --export changes nothing, and the last --cd-file wins.
// A surplus argument is ignored only by a plain run; the next test has --init, --export and
// --import refuse it.
TEST(Options, OptionsStandAnywhereBeforeTheEndOfTheOptions) {
    expect_each({
        {{}, "run"},
        {{""}, "run []"},
        {{"Bak"}, "run [Bak]"},
        {{"bak", "dat"}, "run [bak]"},  // the run looks at its first argument only
        {{"-"}, "run [-]"},
        {{"--", "-x"}, "run [-x]"},
        {{"--", "--init"}, "run !refused"},  // after --, an extension (too long)
        {{"--cd-file", "/tmp/f", "bak"}, "run [bak] cd /tmp/f"},
        {{"bak", "--cd-file=/tmp/f"}, "run [bak] cd /tmp/f"},
        {{"--cd-file", "-odd"}, "run cd -odd"},  // a value may begin with '-'
        {{"--cd-file", "a", "--cd-file", "b"}, "run cd b"},
        {{"--init"}, "init"},
        {{"--init", "bak", "--empty"}, "init [bak] empty"},
        {{"--empty", "--init", "--", "-x"}, "init [-x] empty"},
        {{"--export", "bak"}, "export [bak]"},
        {{"--export", "--export"}, "export"},
        {{"--import", "-", "bak"}, "import [bak] from -"},
        {{"--import=keys.txt"}, "import from keys.txt"},
        {{"bak", "--edit"}, "edit [bak]"},
        {{"--cd-file", "f", "--export"}, "export cd f"},
        {{"--shell", "bash"}, "shell bash hop"},
        {{"--shell=zsh", "--cmd", "j"}, "shell zsh j"},
        {{"--cmd=go-to_2", "--shell", "fish"}, "shell fish go-to_2"},
        {{"-h"}, "exit 0"},
        {{"--help"}, "exit 0"},
        {{"-V"}, "exit 0"},
        {{"--version"}, "exit 0"},
        {{"--cd-file", "f", "--help"}, "exit 0 cd f"},
        {{"--init", "a", "--help"}, "exit 0"},  // help wins over the rest
    });
}

// The order of checks shows in a few rows. An unknown option gives 255 even with --help after it,
// while --help after a valid --init gives 0. In "--init --ab" the second word is read as an option
// and not as an extension, because no "--" stands before it.
TEST(Options, UnknownOptionsEndWith255AndWrongUsageWith2) {
    expect_each({
        {{"-x"}, "exit 255"},
        {{"--frobnicate"}, "exit 255"},
        {{"--init", "--ab"}, "exit 255"},  // no hopper.--ab
        {{"bak", "-hV"}, "exit 255"},
        {{"--init=x"}, "exit 255"},  // takes no value
        {{"--bogus", "--help"}, "exit 255"},
        {{"--init", "a", "b"}, "exit 2"},
        {{"--export", "a", "b"}, "exit 2"},
        {{"--import", "f", "a", "b"}, "exit 2"},
        {{"--import"}, "exit 2"},
        {{"--cd-file"}, "exit 2"},
        {{"--empty"}, "exit 2"},
        {{"--empty", "--export"}, "exit 2"},
        {{"--export", "--edit"}, "exit 2"},
        {{"--init", "--shell", "bash"}, "exit 2"},
        {{"--shell"}, "exit 2"},
        {{"--shell", "tcsh"}, "exit 2"},
        {{"--shell", "Bash"}, "exit 2"},
        {{"--shell", "bash", "extra"}, "exit 2"},
        {{"--cmd", "j"}, "exit 2"},
        {{"--shell", "bash", "--cmd"}, "exit 2"},
        {{"--shell", "bash", "--cmd", "1j"}, "exit 2"},
        {{"--shell", "bash", "--cmd", "a;rm -rf ~"}, "exit 2"},
        // The cd file read before the refusal is emptied all the same.
        {{"--cd-file", "f", "--bogus"}, "exit 255 cd f"},
        {{"--cd-file", "f", "--shell", "tcsh"}, "exit 2 cd f"},
        {{"--cd-file", "f", "--init", "a", "b"}, "exit 2 cd f"},
        {{"--cd-file", "f", "--empty"}, "exit 2 cd f"},
    });
}

// Each refusal is one line that says what is wrong.
TEST(Options, ARefusalSaysWhatIsWrongInOneLine) {
    // Each row holds only the middle of the message; the program's name in front and the hint
    // behind are added in the comparison.
    const struct {
        std::vector<const char*> argv;
        const char* says;
    } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--import"}, "--import needs a FILE (- for standard input)"},
        {{"--cd-file"}, "--cd-file needs a FILE"},
        {{"--shell"}, "--shell needs a SHELL: bash, zsh or fish"},
        {{"--shell", "bash", "--cmd"}, "--cmd needs a NAME for the function"},
        {{"--shell", "tcsh"}, "unknown shell 'tcsh': --shell takes bash, zsh or fish"},
        {{"--shell", "bash", "x"}, "--shell takes no other argument: 'x'"},
        {{"--import", "f", "a", "b"}, "--import takes a FILE and at most one extension"},
        {{"--export", "--edit"}, "--export and --edit cannot go together"},
        {{"--empty"}, "--empty goes with --init"},
        {{"--cmd", "j"}, "--cmd goes with --shell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::string err;
        // The returned command line is ignored here, as the tables above check the status.
        parse(c.argv, err);
        // The whole of standard error is compared, so an extra line or a missing line end fails as
        // well. For "--empty" it must be exactly "hopscotter: --empty goes with --init (try
        // --help)" and one line end.
        EXPECT_EQ(err, std::string("hopscotter: ") + c.says + " (try --help)\n");
    }
}

// The check is given the name alone and not the shell, so a word that is special in just one of
// them, such as fish's "end", is refused for all three.
TEST(ShellFunction, ItsNameIsOneEveryShellTakesAsAFunctionsName) {
    // These cover a letter or an underscore in front, with digits, hyphens, underscores and
    // capitals after it.
    for (const char* name : {"hop", "j", "_hop", "hop2", "go-to", "Hop_Scotch-9"})
        EXPECT_TRUE(usable_function_name(name)) << name;
    // Refused are the empty name, a digit or hyphen in front, characters outside the plain set
    // (the bytes C3 A9 are one accented letter in UTF-8), a trailing line end, words the shells
    // keep for themselves, and one name beginning with the program's own.
    for (const char* name : {"",        "2hop",
                             "-hop",    "hop here",
                             "a;b",     "a$b",
                             "a'b",     "a`b`",
                             "a/b",     "a.b",
                             "a=b",     "\xC3\xA9",
                             "hop\n",   "if",
                             "end",     "function",
                             "local",   "builtin",
                             "command", "set",
                             "return",  "__hopscotter_cleanup"})
        EXPECT_FALSE(usable_function_name(name)) << name;
}

}  // namespace
}  // namespace hs
