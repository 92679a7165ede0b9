#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screen_form.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::empty_main_screen;
using test::failure_screen;
using test::row1;
using test::row_colours;
using test::Session;
using test::with_keys;
using test::with_row1;
using testing::HasSubstr;

// A data file with a few keys on pages 0 and 1.
DataFileBuilder sample() {
    return DataFileBuilder()
        .description(0, 36, "HOME")
        .description(0, 37, "PROJECTS")
        .description(0, 44, "LAST DIR KEY 20 CHRS")
        .description(0, 0, "LIST FILES")
        .description(0, 11, "KEY L")
        .description(0, 12, "KEY M")
        .description(0, 35, "KEY NINE")
        .description(1, 36, "PAGE 1 F1")
        .description(1, 0, "PAGE 1 A")
        .colours("1\t14\t0\t7");
}

std::string sample_file() {
    return sample().bytes();
}

// The text begins right after the opening parenthesis so that the title is row 1, and each of the
// 25 rows ends in a newline with its trailing blanks dropped. In the indicator the left number is
// the directory page and the right one the operation page; the arrow points at the active pane.
const char* const kMainScreen =
    R"(  HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (PRESS PLUS FOR HELP)    0 < 0

  DIRECTORY KEYS  ─────────────────────┴─────────────────────────────┴────────
  F1  HOME                  F4                        F7
  F2  PROJECTS              F5                        F8
  F3                        F6                        F9  LAST DIR KEY 20 CHRS

  OPERATION KEYS  ────────────────────────────────────────────────────────────
  A)  LIST FILES            M)  KEY M                 Y)
  B)                        N)                        Z)
  C)                        O)                        0)
  D)                        P)                        1)
  E)                        Q)                        2)
  F)                        R)                        3)
  G)                        S)                        4)
  H)                        T)                        5)
  I)                        U)                        6)
  J)                        V)                        7)
  K)                        W)                        8)
  L)  KEY L                 X)                        9)  KEY NINE

  INTERFACE KEYS  ────────────────────────────────────────────────────────────
  Esc  exit w/o save   -  lock settings  =  move/copy key   F10  set auto mode
  Tab  exit and save   [  display a key  ]  program a key   Ins  set new drive
  / \  color,blanker   ;  escape prompt  '  load new file   Arw  set pane,page
)";

TEST(MainScreen, ShowsTheFrameBothPanesAndThePageIndicator) {
    Session s;
    s.write_data_file(sample_file());
    s.run("");
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.screen(), kMainScreen);
    EXPECT_FALSE(s.ctx().console.cursor_visible());
}

TEST(MainScreen, HeaderBarsInTheHeaderColoursAndTheRestInTheOptionColours) {
    Session s;
    s.write_data_file(sample_file());  // header 1 on 14... background 1, text 14
    s.run("");
    const Console& con = s.ctx().console;
    // The form is the attribute in hex, then the run of cells that have it. Background 1 and text
    // 14 make 1 * 16 + 14 = 0x1E, and background 0 with text 7 makes 0x07.
    EXPECT_EQ(row_colours(con, 1), "07x80");
    for (int row : {3, 8, 22}) EXPECT_EQ(row_colours(con, row), "1Ex80") << row;
    for (int row : {2, 4, 7, 9, 21, 23, 24, 25}) EXPECT_EQ(row_colours(con, row), "07x80") << row;
}

TEST(MainScreen, DescriptionsWithoutLineEndsPullLaterOnesUp) {
    // A key whose description line was never read has no line end; the next
    // description of its column follows on the same row. Here the file ends
    // after F2's description, so F3-F9 are empty and F2 has no line end.
    std::string bytes = "0\t\r\n";
    for (int i = 0; i < 36; ++i) bytes += "\r\n";
    bytes += "first\r\nsecond";
    Session s;
    s.write_data_file(bytes);
    s.run("");
    EXPECT_EQ(s.screen(), with_keys(empty_main_screen(), {{"F1", "first"}, {"F2", "second"}}));
}

struct KeyCase {
    const char* keys;
    const char* message;    // what the information window shows
    const char* indicator;  // the page indicator
};

TEST(MainLoop, PageAndPaneKeysWriteTheirMessagesAndMoveThePageIndicator) {
    // Up and PgUp go one page forward, Down and PgDn one back, wrapping between 9 and 0. Page p
    // holds directory keys 9p+1 to 9p+9 and operation keys 36p+1 to 36p+36, so page 9 reads 82-90
    // or 325-360. The last three rows type ? first to fill the window, so that an empty message
    // proves the next key cleared it.
    const KeyCase cases[] = {
        {"<Up>", "DIRECTORY KEYS  10- 18", "1 < 0"},
        {"<PgUp><PgUp>", "DIRECTORY KEYS  19- 27", "2 < 0"},
        {"<Down>", "DIRECTORY KEYS  82- 90", "9 < 0"},
        {"<Down><PgUp>", "DIRECTORY KEYS   1-  9", "0 < 0"},
        {"<Right>", "OPERATION PANE ENABLED", "0 > 0"},
        {"<End><Up>", "OPERATION KEYS  37- 72", "0 > 1"},
        {"<End><PgDn>", "OPERATION KEYS 325-360", "0 > 9"},
        {"<End><Home>", "DIRECTORY PANE ENABLED", "0 < 0"},
        {"<Left>", "DIRECTORY PANE ENABLED", "0 < 0"},
        {"?", "RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700", "0 < 0"},
        {";", "HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (PRESS PLUS FOR HELP)", "0 < 0"},
        {"?;", "HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (PRESS PLUS FOR HELP)", "0 < 0"},
        {"<Enter>", "INVALID KEYPRESS", "0 < 0"},
        {"<BS>", "INVALID KEYPRESS", "0 < 0"},
        {"<Del>", "INVALID KEYPRESS", "0 < 0"},
        {"<S-Tab>", "INVALID KEYPRESS", "0 < 0"},
        {"<C-a>", "INVALID KEYPRESS", "0 < 0"},
        {"<A-x>", "INVALID KEYPRESS", "0 < 0"},
        {"<Chr:255>", "INVALID KEYPRESS", "0 < 0"},
        {"<S-F1>", "INVALID KEYPRESS", "0 < 0"},
        {"?<Ext:74>", "", "0 < 0"},
        {"?<Ext:76>", "", "0 < 0"},
        {"?<Ext:78>", "", "0 < 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // A new session for each row keeps pages and the active pane from carrying over into the
        // next one.
        Session s;
        s.write_data_file(sample_file());
        s.run(c.keys);
        EXPECT_EQ(s.row(1), row1(c.message, c.indicator));
        EXPECT_FALSE(s.ended());
    }
}

TEST(MainLoop, APageTurnRedrawsOnlyThatPane) {
    Session s;
    s.write_data_file(sample_file());
    s.run("<Up>");
    EXPECT_EQ(s.screen(), with_keys(with_row1(kMainScreen, "DIRECTORY KEYS  10- 18", "1 < 0"),
                                    {{"F1", "PAGE 1 F1"}, {"F2", ""}, {"F9", ""}}));

    Session op;
    op.write_data_file(sample_file());
    op.run("<Right><PgUp>");
    EXPECT_EQ(op.screen(), with_keys(with_row1(kMainScreen, "OPERATION KEYS  37- 72", "0 > 1"),
                                     {{"A", "PAGE 1 A"}, {"L", ""}, {"M", ""}, {"9", ""}}));
}

TEST(MainLoop, TheBlankerSwallowsEveryKeyButTheBackslash) {
    Session s;
    s.write_data_file(sample_file());
    // Esc and Tab would each end the program on the main screen, so a session still running shows
    // that the blanker took them.
    s.run("\\<Esc><Tab>a");
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.screen(), std::string(25, '\n'));
    EXPECT_EQ(row_colours(s.ctx().console, 12), "07x80");

    Session back;
    back.write_data_file(sample_file());
    // The backslash is code 92, and only the last key here contains it. The screen returns
    // complete, with the title still in row 1.
    back.run("\\x<F1>\\");  // F1's scan code 59 is not a backslash
    EXPECT_EQ(back.screen(), kMainScreen);

    Session shifted;  // Shift+F9 is 0 then 92: it ends the blanking too
    shifted.write_data_file(sample_file());
    shifted.run("\\<S-F9>");
    EXPECT_EQ(shifted.screen(), kMainScreen);
}

// ; is the key for a screen that something outside has written over, and
// the screen after the blanker may have been written over meanwhile: both
// have the whole screen sent to the terminal again, not only what changed
// in the model. No other key does.
TEST(MainLoop, SemicolonAndTheEndOfTheBlankerRepaintTheWholeTerminal) {
    // Two semicolons after ? count 2, so ? itself adds nothing. Going blank does not count either:
    // "\\x" stays at 0 until the second backslash.
    const struct {
        const char* keys;
        size_t repaints;
    } cases[] = {
        {";", 1}, {"?;;", 2}, {"\\x\\", 1}, {"\\x", 0}, {"?<Up><End><F10><Esc>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(sample_file());
        s.run(c.keys);
        EXPECT_EQ(s.backend().repaints(), c.repaints);
    }
}

TEST(MainLoop, EscLeavesWithoutWritingAndTabWritesTheFile) {
    const std::string original = sample_file();
    Session esc;
    esc.write_data_file(original);
    // The page turn and the message come first to show that neither reaches the file, which must
    // stay byte for byte the same.
    esc.run("<Up>?<Esc>");
    EXPECT_TRUE(esc.ended());
    EXPECT_EQ(esc.status(), 0);
    EXPECT_EQ(esc.screen(), std::string(25, '\n'));
    EXPECT_EQ(row_colours(esc.ctx().console, 1), "07x80");
    EXPECT_EQ(esc.data_file(), original);

    Session tab;
    // The extra line end makes the file differ from what the writer produces. Without it the
    // comparison at the end would also pass if Tab wrote nothing.
    tab.write_data_file(DataFileBuilder().description(0, 0, "A").bytes() + "\r\n");
    tab.run("<Tab>");
    EXPECT_TRUE(tab.ended());
    EXPECT_EQ(tab.status(), 0);
    EXPECT_EQ(tab.screen(), std::string(25, '\n'));
    // Written in the writer's own form: the stray final line end is gone.
    EXPECT_EQ(tab.data_file(), DataFileBuilder().description(0, 0, "A").bytes());
}

// Esc saves nothing, but keys it would lose go to one file of the state
// directory, which the next such Esc replaces: a data file to copy back
// over the one in use, as the line on standard error says.
TEST(MainLoop, EscWithChangedKeysKeepsThemWhereTheyCanBeHadBack) {
    const std::string kept = test::test_state_directory() + "/left-unsaved.dat";
    unlink(kept.c_str());
    const std::string original = sample_file();
    const auto leave_after = [&](const char* keys) {
        Session s;
        s.write_data_file(original);
        s.run(keys);
        EXPECT_TRUE(s.ended());
        EXPECT_EQ(s.status(), 0);
        EXPECT_EQ(s.data_file(), original);
        return std::string(s.backend().exit_notes()) + "|" + s.drive().file("hopper.dat");
    };
    const auto line = [&](const std::string& data_file) {
        return "hopscotter: left without saving; the changed keys are kept in " + kept +
               " (to bring them back: cp " + kept + " " + data_file + ")\n";
    };

    std::string noted = leave_after("]aCHANGED<Enter>echo changed<Enter><Esc>");
    std::string data_file = noted.substr(noted.find('|') + 1);
    EXPECT_EQ(noted.substr(0, noted.find('|')), line(data_file));
    const std::string changed =
        sample().description(0, 0, "CHANGED").contents(0, 0, "echo changed").bytes();
    EXPECT_EQ(test::read_file(kept), changed);
    struct stat st;
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next Esc with changes replaces it; one without any leaves it.
    noted = leave_after("/,xx<Esc>");
    data_file = noted.substr(noted.find('|') + 1);
    EXPECT_EQ(noted.substr(0, noted.find('|')), line(data_file));
    EXPECT_EQ(test::read_file(kept), sample().colours("2\t14\t0\t7").bytes());
    noted = leave_after("<Up>]a<Esc><Esc>?<Esc>");
    EXPECT_EQ(noted.substr(0, noted.find('|')), "");
    EXPECT_EQ(test::read_file(kept), sample().colours("2\t14\t0\t7").bytes());
    unlink(kept.c_str());
}

struct ArgumentCase {
    // Null means no argument was given at all, which is a separate case from an empty one; both
    // read hopper.dat.
    const char* argument;
    const char* file;  // the file that must be read; null when refused
};

TEST(StartUp, TheArgumentNamesTheDataFile) {
    // An accepted extension is lowered in case and has at most four characters: "abcd" passes,
    // "abcde" does not. "ex" and "co" pass, but the rows that begin with exe or com in either case
    // are refused, even at four characters.
    const ArgumentCase cases[] = {
        {nullptr, "hopper.dat"}, {"", "hopper.dat"},  {"DAT", "hopper.dat"},
        {"Bak", "hopper.bak"},   {"ex", "hopper.ex"}, {"co", "hopper.co"},
        {"abcd", "hopper.abcd"}, {"EXE", nullptr},    {"com1", nullptr},
        {"Command", nullptr},    {"exec", nullptr},   {"abcde", nullptr},
        {"a/b", nullptr},        {"a\\b", nullptr},   {"..", nullptr},
        {"a\x01", nullptr},  // no code page 437 form: a control character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument ? c.argument : "(none)");
        Session s;
        if (c.file) s.write_data_file(sample_file(), c.file);
        // The default file is there in every case, so a refusal cannot come from a missing file,
        // and a wrong fall back to it shows up in data_file_name.
        s.write_data_file(sample_file(), "hopper.dat");
        s.run("x", c.argument);
        if (c.file) {
            EXPECT_FALSE(s.ended());
            EXPECT_STREQ(s.ctx().state.data_file_name, c.file);
        } else {
            // Rows that get here must have a non-null argument, because a std::string is built
            // from it below. A new row with a null argument therefore has to name a file.
            EXPECT_TRUE(s.ended());
            EXPECT_EQ(s.status(), 255);
            EXPECT_EQ(s.backend().waits(), 1u);  // one key for the message
            // The line names the argument as it was given, visibly.
            const std::string shown = std::string(c.argument) == "a\x01" ? "a\\x01" : c.argument;
            EXPECT_STREQ(s.backend().exit_notes(),
                         ("hopscotter: refused extension '" + shown + "'\n").c_str());
        }
    }
}

TEST(StartUp, AMissingDataFileShowsTheFileAccessErrorAndEndsWith255) {
    Session s;
    s.keep_screens(true);
    s.run("x");
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.status(), 255);
    ASSERT_EQ(s.screens().size(), 1u);
    EXPECT_EQ(s.screens()[0], failure_screen());
    EXPECT_EQ(s.screen(), std::string(25, '\n'));
    const std::string notes = s.backend().exit_notes();
    EXPECT_THAT(notes, HasSubstr(s.drive().file("hopper.dat")));
}

}  // namespace
}  // namespace hs
