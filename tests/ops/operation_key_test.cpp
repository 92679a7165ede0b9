#include "ops/operation_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screen/main_screen.h"
#include "support/data_file_builder.h"
#include "support/host_paths.h"
#include "support/screen_form.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::empty_main_screen;
using test::field;
using test::kTitle;
using test::real_path;
using test::row1;
using test::row_colours;
using test::screen_with;
using test::Session;
using test::with_keys;

// The main screen of sample_file() with row 1 as given.
std::string main_screen(const std::string& first_row) {
    return screen_with(
        with_keys(
            empty_main_screen(),
            {{"F1", "HOME"}, {"A", "LIST"}, {"C", "COPY THREE"}, {"D", "COPY TWO"}, {"9", "NINE"}}),
        first_row);
}

DataFileBuilder sample_builder() {
    return DataFileBuilder()
        .description(0, 36, "HOME")
        .description(0, 0, "LIST")
        .contents(0, 0, "ls -l")
        .description(0, 2, "COPY THREE")
        .contents(0, 2, "copy $ $ $")
        .description(0, 3, "COPY TWO")
        .contents(0, 3, "copy $ $")
        .description(0, 35, "NINE")
        .contents(0, 35, "echo $");
}

// The prompts shown at the key waits, in order, each once: the text of row 1
// from column 3 up to and including "? ".
std::vector<std::string> prompts_shown(const Session& s) {
    std::vector<std::string> prompts;
    for (const std::string& screen : s.screens()) {
        const std::string row = screen.substr(0, screen.find('\n'));
        const size_t end = row.find("? ");
        if (row.find("PARAMETER #") == std::string::npos || end == std::string::npos) continue;
        const std::string prompt = row.substr(2, end + 2 - 2);
        if (prompts.empty() || prompts.back() != prompt) prompts.push_back(prompt);
    }
    return prompts;
}

// The screen at the wait for the key after a command: the cleared screen
// with the return prompt where the cursor stood, in its top-left corner when
// the command wrote nothing.
const std::string kReturnScreen = "<< PRESS ANY KEY TO RETURN >>\n" + std::string(24, '\n');

struct ParameterCase {
    const char* contents;
    int key;                           // key index, pressed as its key character
    std::string entries;               // what is typed at the prompts
    std::vector<std::string> prompts;  // each prompt as shown
    std::string line;                  // the command line run
};

std::vector<std::string> prompts_for(char key, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(std::string(1, key) + ") PARAMETER #" + std::to_string(i) + "? ");
    return out;
}

TEST(OperationKey, PromptsForEachParameterAndRunsTheSubstitutedLine) {
    const std::string fifty(50, 'f');
    const ParameterCase cases[] = {
        {"dir /w", 0, "", {}, "dir /w"},
        {"", 2, "", {}, ""},  // empty contents run an empty line
        {"copy $ $", 3, "a.txt<Enter>b.txt<Enter>", prompts_for('D', 2), "copy a.txt b.txt"},
        {"a$b", 26, "<Enter>", prompts_for('0', 1), "ab"},
        {"$end", 4, "<Enter>", prompts_for('E', 1), "end"},
        {"end$", 5, "<Enter>", prompts_for('F', 1), "end"},
        // A typed $ is the next parameter: the second entry goes between x and y.
        {"echo $", 35, "x$y<Enter>z<Enter>", prompts_for('9', 2), "echo xzy"},
        // Five prompts at most; the sixth $ stays as it is.
        {"$$$$$$", 1, "1<Enter>2<Enter>3<Enter>4<Enter>5<Enter>", prompts_for('B', 5), "12345$"},
        // Once five entries are in, a $ typed in the fifth stays too.
        {"$", 25, "$1<Enter>$2<Enter>$3<Enter>$4<Enter>$5<Enter>", prompts_for('Z', 5), "$54321"},
        {"cat $ > out", 10, fifty + "<Enter>", prompts_for('K', 1), "cat " + fifty + " > out"},
        // Code page 437 goes to the interpreter in the locale's encoding.
        {"echo $", 11, "<Chr:130><Enter>", prompts_for('L', 1), "echo \xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        Session s;
        s.keep_screens(true);
        s.write_data_file(DataFileBuilder().contents(0, c.key, c.contents).bytes());
        const char key = key_character(c.key);
        s.run(std::string(1, static_cast<char>(key >= 'A' ? key - 'A' + 'a' : key)) + c.entries +
              "x");
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(prompts_shown(s), c.prompts);
        ASSERT_EQ(s.backend().commands_run(), 1u);
        EXPECT_EQ(std::string(s.backend().recent_command(0).line), c.line);
        EXPECT_EQ(real_path(s.backend().recent_command(0).directory), real_path(s.drive().path()));
    }
}

TEST(OperationKey, ThePromptStandsAtTheStartOfTheInformationWindowWithTheFieldAfterIt) {
    Session s;
    s.keep_screens(true);
    s.write_data_file(sample_builder().bytes());
    s.run("da.txt<Enter>");
    ASSERT_GE(s.screens().size(), 8u);
    EXPECT_EQ(s.screens()[1], main_screen(row1("D) PARAMETER #1? " + std::string(50, '_'))));
    EXPECT_EQ(s.screens()[7], main_screen(row1("D) PARAMETER #2? " + std::string(50, '_'))));
    EXPECT_EQ(s.screen(), s.screens()[7]);
}

TEST(OperationKey, EscAtAnyPromptCancelsWithNothingRunAndNothingRedrawn) {
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        Session s;
        s.keep_screens(true);
        s.write_data_file(sample_builder().bytes());
        std::string keys = "c";
        for (int i = 1; i < at; ++i) keys += "v" + std::to_string(i) + "<Enter>";
        s.run(keys + "<Esc>");
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.backend().commands_run(), 0u);
        EXPECT_EQ(prompts_shown(s), prompts_for('C', at));
        EXPECT_EQ(s.screen(), main_screen(row1("COMMAND CANCELED")));
    }
}

TEST(OperationKey, RunsOnAClearedScreenThenAsksForAKeyAndRedrawsTheMainScreen) {
    Session s;
    s.keep_screens(true);
    s.write_data_file(sample_builder().bytes());
    s.run("ax");
    ASSERT_EQ(s.backend().commands_run(), 1u);
    EXPECT_EQ(std::string(s.backend().recent_command(0).line), "ls -l");
    // The command starts in the top-left corner of the cleared screen.
    EXPECT_EQ(s.backend().command_cursor_row(), 1);
    EXPECT_EQ(s.backend().command_cursor_col(), 1);
    ASSERT_EQ(s.screens().size(), 3u);  // the main loop, the return key, the main loop
    EXPECT_EQ(s.screens()[1], kReturnScreen);
    EXPECT_EQ(s.screen(), main_screen(row1(kTitle)));
    EXPECT_FALSE(s.ctx().console.cursor_visible());
}

TEST(OperationKey, AnyKeyReturnsAndAnExtendedKeyIsTakenWhole) {
    // Esc at the return prompt is just a key. An arrow key comes as 0 and its
    // scan code; both are taken, so the scan code (72, 'H') does not turn up
    // in the next prompt's entry.
    Session s;
    s.write_data_file(sample_builder().bytes());
    s.run("a<Esc>a<Up>9x<Enter>q");
    EXPECT_FALSE(s.ended());
    ASSERT_EQ(s.backend().commands_run(), 3u);
    EXPECT_EQ(std::string(s.backend().recent_command(0).line), "echo x");
    EXPECT_EQ(s.screen(), main_screen(row1(kTitle)));
}

// The scan code that an arrow turning the help's last page leaves to the
// plain character read is no key pressed at the return prompt: the
// command's screen stays until one is.
TEST(OperationKey, TheReturnPromptWaitsForAKeyPressedAfterTheCommand) {
    Session s;
    s.write_data_file(sample_builder().bytes());
    s.run("+12345<Down>a");
    ASSERT_EQ(s.backend().commands_run(), 1u);
    EXPECT_EQ(s.screen(), kReturnScreen);
}

TEST(OperationKey, TheKeyOfTheCurrentOperationPageRuns) {
    Session s;
    s.write_data_file(
        DataFileBuilder().contents(0, 0, "page zero").contents(1, 0, "page one").bytes());
    s.run("ax<Right><Up>ax");
    ASSERT_EQ(s.backend().commands_run(), 2u);
    EXPECT_EQ(std::string(s.backend().recent_command(1).line), "page zero");
    EXPECT_EQ(std::string(s.backend().recent_command(0).line), "page one");
}

TEST(OperationKey, TheStoredContentsAreNeverChanged) {
    Session s;
    s.write_data_file(sample_builder().bytes());
    s.run("dlong entry one<Enter>two<Enter>x");
    EXPECT_STREQ(s.ctx().store.pages[0][3].contents, "copy $ $\n");
}

struct LengthCase {
    int last_entry;  // the length of the third entry after two of 50
    bool runs;
};

TEST(OperationKey, ALineOfMoreThan121CharactersIsNotRun) {
    const LengthCase cases[] = {{21, true}, {22, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last_entry);
        Session s;
        s.keep_screens(true);
        s.write_data_file(DataFileBuilder().contents(0, 0, "$$$").bytes());
        const std::string fifty(50, 'e');
        s.run("a" + fifty + "<Enter>" + fifty + "<Enter>" + std::string(c.last_entry, 'e') +
              "<Enter>x");
        EXPECT_EQ(s.backend().commands_run(), c.runs ? 1u : 0u);
        if (c.runs) {
            EXPECT_EQ(std::string(s.backend().recent_command(0).line).size(), 121u);
        }
        ASSERT_GE(s.screens().size(), 2u);
        EXPECT_EQ(s.screens()[s.screens().size() - 2], kReturnScreen);
    }
}

TEST(OperationKey, TheLongestLineFitsTheBufferButIsNotRun) {
    // Five $ in a 50-character string, each replaced by 50 characters: 295.
    const std::string contents = "$$$$$" + std::string(45, 'c');
    Session s;
    s.keep_screens(true);
    s.write_data_file(DataFileBuilder().contents(0, 35, contents).bytes());
    std::string keys = "9";
    for (int i = 0; i < 5; ++i) keys += std::string(50, static_cast<char>('v' + i)) + "<Enter>";
    s.run(keys + "x");
    EXPECT_EQ(s.backend().commands_run(), 0u);
    EXPECT_EQ(prompts_shown(s), prompts_for('9', 5));
    ASSERT_GE(s.screens().size(), 2u);
    EXPECT_EQ(s.screens()[s.screens().size() - 2], kReturnScreen);
    EXPECT_EQ(s.screen(), empty_main_screen());
}

// A backend whose commands write their output through the console's error
// stream, the way a command's output lands on the screen, and that keeps the
// screen and the colours of row 2 at every key wait.
class PrintingBackend : public ScriptedBackend {
  public:
    std::string output;
    std::vector<std::string> screens;
    std::vector<std::string> row2_colours;

    CommandEnd run_command(Console& console, const char* line, const char* directory) override {
        const CommandEnd end = ScriptedBackend::run_command(console, line, directory);
        console.write_stream(output.c_str());
        return end;
    }
    Keystroke wait_keystroke(const Console& console, const KeyWait& wait) override {
        screens.push_back(test::screen_text(console));
        row2_colours.push_back(row_colours(console, 2));
        return ScriptedBackend::wait_keystroke(console, wait);
    }
};

struct DirectRun {
    DirectRun() : platform(backend), ctx(platform) {
        ctx.state.colors = ColorScheme{7, 0, 1, 14};
        redraw_screen(ctx.console, ctx.store, ctx.state);
    }
    PrintingBackend backend;
    Platform platform;
    Context ctx;
};

TEST(OperationKey, TheReturnPromptFollowsTheCommandsOutputOnItsRow) {
    auto run = std::make_unique<DirectRun>();
    std::memcpy(run->ctx.store.pages[0][0].contents, "two lines\n", 11);
    run->backend.output = "first line\r\nsecond";
    run->backend.push_keys("x");
    run_operation_key(run->ctx, 0);
    ASSERT_EQ(run->backend.screens.size(), 1u);
    EXPECT_EQ(run->backend.screens[0],
              "first line\nsecond<< PRESS ANY KEY TO RETURN >>\n" + std::string(23, '\n'));
    // Cleared in the option colours, which the prompt keeps.
    EXPECT_EQ(run->backend.row2_colours[0], "1Ex80");
    EXPECT_EQ(run->backend.keys_left(), 0u);
}

TEST(OperationKey, TheReturnPromptWrapsAtColumn80AndScrollsTheWholeScreen) {
    auto run = std::make_unique<DirectRun>();
    std::memcpy(run->ctx.store.pages[0][0].contents, "fill\n", 6);
    std::string output;
    for (int r = 1; r <= 24; ++r) output += "line " + std::to_string(r) + "\r\n";
    output += std::string(70, '.');
    run->backend.output = output;
    run->backend.push_keys("x");
    run_operation_key(run->ctx, 0);
    ASSERT_EQ(run->backend.screens.size(), 1u);
    std::string expected;
    for (int r = 2; r <= 24; ++r) expected += "line " + std::to_string(r) + "\n";
    expected += std::string(70, '.') + "<< PRESS A\nNY KEY TO RETURN >>\n";
    EXPECT_EQ(run->backend.screens[0], expected);
}

// A failed command says how it ended on a line of its own, from the start
// of the row after its output whether or not that ended with a line end; a
// command that ends with 0, or never ran, adds nothing.
struct FailureCase {
    const char* name;
    CommandEnd end;
    std::string output;    // what the command wrote
    std::string expected;  // the screen at the return key's wait, row by row
};

// The screen at the return key's wait after a command that wrote output
// and ended so.
std::string return_screen(const std::string& output, CommandEnd end) {
    auto run = std::make_unique<DirectRun>();
    std::memcpy(run->ctx.store.pages[0][0].contents, "cmd\n", 5);
    run->backend.output = output;
    run->backend.set_command_end(end);
    run->backend.push_keys("x");
    run_operation_key(run->ctx, 0);
    return run->backend.screens.size() == 1 ? run->backend.screens[0] : "!not one wait";
}

std::string rows(const std::string& text) {
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return text + std::string(kScreenRows - lines, '\n');
}

TEST(OperationKey, AFailedCommandsEndStandsBetweenItsOutputAndTheReturnPrompt) {
    const std::string prompt = "<< PRESS ANY KEY TO RETURN >>\n";
    const std::string status3 = "hopscotter: the command ended with exit status 3\n";
    const FailureCase cases[] = {
        {"Success", {CommandEnd::kExited, 0}, "done\r\n", rows("done\n" + prompt)},
        {"SuccessMidLine", {CommandEnd::kExited, 0}, "done", rows("done" + prompt)},
        {"ExitAfterALineEnd",
         {CommandEnd::kExited, 3},
         "out\r\n",
         rows("out\n" + status3 + prompt)},
        {"ExitMidLine", {CommandEnd::kExited, 3}, "out", rows("out\n" + status3 + prompt)},
        {"ExitWithNoOutput", {CommandEnd::kExited, 3}, "", rows(status3 + prompt)},
        {"Exit255",
         {CommandEnd::kExited, 255},
         "",
         rows("hopscotter: the command ended with exit status 255\n" + prompt)},
        {"Killed",
         {CommandEnd::kSignalled, 9},
         "out",
         rows("out\nhopscotter: the command was ended by signal 9 (Killed)\n" + prompt)},
        {"Interrupted",
         {CommandEnd::kSignalled, 2},
         "",
         rows("hopscotter: the command was ended by signal 2 (Interrupt)\n" + prompt)},
        {"ASignalWithoutAName",
         {CommandEnd::kSignalled, 40},
         "",
         rows("hopscotter: the command was ended by signal 40\n" + prompt)},
        {"NotRun", {CommandEnd::kNotRun, 0}, "", rows(prompt)},
        // The output fills row 80 exactly: the cursor is at the start of the
        // next row already.
        {"OutputToTheLastColumn",
         {CommandEnd::kExited, 3},
         std::string(80, 'x'),
         rows(std::string(80, 'x') + "\n" + status3 + prompt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(return_screen(c.output, c.end), c.expected);
    }
}

TEST(OperationKey, TheFailureLineScrollsTheWholeScreenAtItsBottom) {
    std::string output;
    for (int r = 1; r <= 25; ++r) output += "line " + std::to_string(r) + (r < 25 ? "\r\n" : "");
    std::string expected;
    for (int r = 3; r <= 25; ++r) expected += "line " + std::to_string(r) + "\n";
    expected += "hopscotter: the command ended with exit status 1\n<< PRESS ANY KEY TO RETURN >>\n";
    EXPECT_EQ(return_screen(output, {CommandEnd::kExited, 1}), expected);
}

// Up and Down at a parameter prompt, after D ran "copy $ $" with a and b,
// then with c and d: each case's keys end at a prompt, whose row 1 is
// given. E holds the same command line as D, F another one.
TEST(OperationKey, UpBringsBackTheAnswersGivenToThatParameterOfThatCommandLine) {
    const std::string ran_twice =
        "da<Enter>b<Enter>x"
        "dc<Enter>d<Enter>x";
    const std::string d1 = "D) PARAMETER #1? ", d2 = "D) PARAMETER #2? ";
    const struct {
        const char* name;
        std::string keys;
        std::string row1;
    } cases[] = {
        {"TheNewestFirst", "d<Up>", field(d1, "c", 50)},
        {"ThenOneOlder", "d<Up><Up>", field(d1, "a", 50)},
        {"NoOlderThanTheOldest", "d<Up><Up><Up>", field(d1, "a", 50)},
        {"DownPastTheNewestIsTheEmptyField", "d<Up><Down>", field(d1, "", 50)},
        {"EachParameterHasItsOwn", "d<Up><Enter><Up><Up>", field(d2, "b", 50)},
        {"ARecalledAnswerIsEditedLikeTypedText",
         "d<Up><Up><BS>z<Enter><Enter>x"
         "d<Up>",
         field(d1, "z", 50)},
        {"TheSameCommandLineOnAnotherKeyShares", "e<Up>", field("E) PARAMETER #1? ", "c", 50)},
        {"AnotherCommandLineHasNone", "f<Up>", field("F) PARAMETER #1? ", "", 50)},
        {"ACancelledRunKeepsNothing",
         "dzz<Enter><Esc>"
         "d<Up>",
         field(d1, "c", 50)},
        {"AnEmptyAnswerIsNotKept",
         "d<Enter><Enter>x"
         "d<Up>",
         field(d1, "c", 50)},
        // Programmed anew, the key holds another command line.
        {"AReprogrammedKeyStartsAfresh",
         "]dCOPY<Enter>copy $ $ .<Enter>"
         "d<Up>",
         field(d1, "", 50)},
    };
    const std::string main_screen =
        with_keys(empty_main_screen(), {{"D", "COPY"}, {"E", "ALSO COPY"}, {"F", "ECHO"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.write_data_file(DataFileBuilder()
                              .description(0, 3, "COPY")
                              .contents(0, 3, "copy $ $")
                              .description(0, 4, "ALSO COPY")
                              .contents(0, 4, "copy $ $")
                              .description(0, 5, "ECHO")
                              .contents(0, 5, "echo $")
                              .bytes());
        s.run(ran_twice + c.keys);
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.screen(), screen_with(main_screen, row1(c.row1)));
    }
}

TEST(OperationKey, AnswersGivenInOneRunOfTheLoopAreKeptForTheRunAfterIt) {
    // The context outlives a run of the program loop, as the file outlives
    // a run of the program; the answer the command line got is the one kept,
    // not the contents.
    Session s;
    s.write_data_file(DataFileBuilder().contents(0, 0, "less $").bytes());
    s.run("anotes.txt<Enter>x<Esc>");
    ASSERT_TRUE(s.ended());
    EXPECT_STREQ(s.ctx().answers.history.recall("less $", 1, 0), "notes.txt");
}

}  // namespace
}  // namespace hs
