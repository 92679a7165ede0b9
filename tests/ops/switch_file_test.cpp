// Switching data files with the ' key, through whole program runs on a
// temporary drive: the store question, the extension prompt, the names the
// extension gives, the refusals and failures, and what a switch keeps.
#include "ops/switch_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/files/file_layer.h"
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
using test::file_names;
using test::row1;
using test::row_colours;
using test::screen_with;
using test::Session;
using test::with_keys;
using test::with_row1;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The file in use at start: keys on pages 0, 1 and 2, header colours 1 on 14.
DataFileBuilder dat_builder() {
    return DataFileBuilder()
        .description(0, 36, "HOME")
        .contents(0, 36, "\\")
        .description(0, 37, "PROJECTS")
        .contents(0, 37, "\\projects")
        .description(0, 0, "LIST FILES")
        .contents(0, 0, "ls -l")
        .description(0, 1, "DAT B")
        .contents(0, 1, "echo dat")
        .description(1, 36, "PAGE 1 F1")
        .description(2, 0, "PAGE 2 A")
        .colours("1\t14\t0\t7");
}

// The file to switch to: other keys, header colours 4 on 15.
DataFileBuilder bak_builder() {
    return DataFileBuilder()
        .description(0, 36, "BAK HOME")
        .contents(0, 36, "\\")
        .description(0, 0, "BAK LIST")
        .description(0, 1, "BAK B")
        .contents(0, 1, "echo bak")
        .colours("4\t15\t0\t7");
}

const std::string kDat = dat_builder().bytes();
const std::string kBak = bak_builder().bytes();

const std::string kDatScreen = with_keys(
    empty_main_screen(), {{"F1", "HOME"}, {"F2", "PROJECTS"}, {"A", "LIST FILES"}, {"B", "DAT B"}});

const std::string kBakScreen =
    with_keys(empty_main_screen(), {{"F1", "BAK HOME"}, {"A", "BAK LIST"}, {"B", "BAK B"}});

const std::string kClearedScreen(25, '\n');

// "/,xx" steps the header background from 1 to 2 and ends the colour change:
// a change that only a write keeps.
const char* const kColourChange = "/,xx";
const std::string kDatWithHeader2 = dat_builder().colours("2\t14\t0\t7").bytes();

TEST(SwitchDataFile, ThePromptsAndTheFieldOnRowOne) {
    struct Case {
        const char* keys;
        std::string row;
    };
    const Case cases[] = {
        {"'", row1("STORE THIS FILE?")},       {"'n", row1("LOAD WHICH FILE? ___")},
        {"'nb", row1("LOAD WHICH FILE? b__")}, {"'nbakx", row1("LOAD WHICH FILE? bak")},
        {"'n<Esc>", row1("COMMAND CANCELED")}, {"'nbak<Esc>", row1("COMMAND CANCELED")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(kDat);
        s.run(c.keys);
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.screen(), screen_with(kDatScreen, c.row));
        EXPECT_EQ(s.data_file(), kDat);
    }
}

// One whole key answers the store question: an arrow, a function key or
// any other extended key is "not y", and nothing of it (its scan code, 80
// or "P" for Down) reaches the extension's field.
TEST(SwitchDataFile, AnExtendedKeyAnswersTheStoreQuestionWhole) {
    for (const char* key : {"<Down>", "<Up>", "<F1>", "<F10>", "<Ins>", "<Del>", "<S-Tab>", "<A-y>",
                            "<C-Left>", "<Ext:21>"}) {
        SCOPED_TRACE(key);
        Session at_field;
        at_field.write_data_file(kDat);
        at_field.run(std::string("'") + key);
        EXPECT_EQ(at_field.screen(), screen_with(kDatScreen, row1("LOAD WHICH FILE? ___")));
        // Enter then loads hopper.dat, not hopper.p, and the program goes
        // on; the change was not stored.
        Session loaded;
        loaded.write_data_file(kDat);
        loaded.write_data_file(kBak, "hopper.p");
        loaded.run(std::string(kColourChange) + "'" + key + "<Enter>");
        EXPECT_FALSE(loaded.ended());
        EXPECT_STREQ(loaded.ctx().state.data_file_name, "hopper.dat");
        EXPECT_EQ(loaded.screen(), kDatScreen);
        EXPECT_EQ(loaded.data_file(), kDat);
    }
}

// A scan code that the plain character read still owes (the help's last
// page turned by an arrow) is no answer: the question waits for a key, and
// the key pressed then is the answer.
TEST(SwitchDataFile, TheStoreQuestionWaitsForAKeyPressedAfterIt) {
    const std::string help = "+12345<Down>";
    Session asked;
    asked.write_data_file(kDat);
    asked.run(help + "'");
    EXPECT_EQ(asked.screen(), screen_with(kDatScreen, row1("STORE THIS FILE?")));
    Session stored;
    stored.write_data_file(kDat);
    stored.run(kColourChange + help + "'y");
    EXPECT_EQ(stored.row(1), row1("LOAD WHICH FILE? ___"));
    EXPECT_EQ(stored.data_file(), kDatWithHeader2);
}

TEST(SwitchDataFile, YThenEnterStoresTheFileInUseAndLoadsHopperDatOnPageZero) {
    Session s;
    s.write_data_file(kDat);
    s.keep_screens(true);
    // Operation pane active on page 2, directory page 1, then a colour step.
    s.run(std::string("<Up><Right><Up><Up>") + kColourChange + "'y<Enter>");
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.data_file(), kDatWithHeader2);
    EXPECT_EQ(file_names(s.drive().path()), std::vector<std::string>{"hopper.dat"});
    // The title stays until the next key; no message follows the load.
    EXPECT_EQ(s.screen(), kDatScreen);
    EXPECT_EQ(row_colours(s.ctx().console, 3), "2Ex80");
    const InterfaceState& state = s.ctx().state;
    EXPECT_EQ(state.active_pane, kDirectoryPane);
    EXPECT_EQ(state.directory_page, 0);
    EXPECT_EQ(state.operation_page, 0);
    EXPECT_STREQ(state.data_file_name, "hopper.dat");
    // At the field the screen had been redrawn after the store, on the
    // pages of before.
    const auto& screens = s.screens();
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[screens.size() - 2],
              with_keys(with_row1(kDatScreen, "LOAD WHICH FILE? ___", "1 > 2"),
                        {{"F1", "PAGE 1 F1"}, {"F2", ""}, {"A", "PAGE 2 A"}, {"B", ""}}));
}

TEST(SwitchDataFile, NThenEscWritesNothingLoadsNothingAndKeepsThePages) {
    Session s;
    s.write_data_file(kDat);
    s.run(std::string("<Up><Right>") + kColourChange + "'n<Esc>");
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.row(1), row1("COMMAND CANCELED", "1 > 0"));
    EXPECT_EQ(s.data_file(), kDat);
    EXPECT_EQ(file_names(s.drive().path()), std::vector<std::string>{"hopper.dat"});
    // The change in memory stands: nothing was read over it.
    EXPECT_EQ(s.ctx().state.colors.header_background, 2);
    EXPECT_EQ(s.ctx().state.directory_page, 1);
    EXPECT_EQ(s.ctx().state.active_pane, kOperationPane);
}

TEST(SwitchDataFile, CapitalYThenEscStoresRedrawsAndCancelsTheLoad) {
    Session s;
    s.write_data_file(kDat);
    s.keep_screens(true);
    s.run(std::string("<Right><Up><Up>") + kColourChange + "'Y<Esc>");
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.data_file(), kDatWithHeader2);
    const std::string on_page_2 = with_keys(kDatScreen, {{"A", "PAGE 2 A"}, {"B", ""}});
    EXPECT_EQ(s.screen(), screen_with(on_page_2, row1("COMMAND CANCELED", "0 > 2")));
    // The writing message was drawn over by the redraw before the field.
    const auto& screens = s.screens();
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[screens.size() - 2],
              screen_with(on_page_2, row1("LOAD WHICH FILE? ___", "0 > 2")));
    EXPECT_EQ(s.ctx().state.operation_page, 2);
    EXPECT_EQ(s.ctx().state.active_pane, kOperationPane);
}

TEST(SwitchDataFile, TheExtensionNamesTheFileInLowerCase) {
    struct Case {
        const char* entry;
        const char* file;
    };
    const Case cases[] = {
        {"BAK", "hopper.bak"}, {"bak", "hopper.bak"}, {"Bak", "hopper.bak"}, {"ex", "hopper.ex"},
        {"CO", "hopper.co"},   {"1", "hopper.1"},     {"DAT", "hopper.dat"}, {"", "hopper.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Session s;
        s.write_data_file(std::string(c.file) == "hopper.dat" ? kBak : kDat);
        if (std::string(c.file) != "hopper.dat") s.write_data_file(kBak, c.file);
        s.run(std::string("<Right><Up>'n") + c.entry + "<Enter>");
        EXPECT_FALSE(s.ended());
        EXPECT_STREQ(s.ctx().state.data_file_name, c.file);
        EXPECT_EQ(s.screen(), kBakScreen);
        EXPECT_EQ(row_colours(s.ctx().console, 3), "4Fx80");
        EXPECT_EQ(s.ctx().state.operation_page, 0);
    }
}

TEST(SwitchDataFile, TabAfterASwitchWritesTheNewFile) {
    Session s;
    s.write_data_file(kDat);
    s.write_data_file(kBak, "hopper.bak");
    s.run(std::string("'nbak<Enter>") + kColourChange + "<Tab>");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.status(), 0);
    EXPECT_EQ(s.data_file("hopper.bak"), bak_builder().colours("5\t15\t0\t7").bytes());
    EXPECT_EQ(s.data_file(), kDat);
}

TEST(SwitchDataFile, RefusedExtensionsEndTheProgramBeforeAnythingIsLoaded) {
    // "exe" and "com" in any case, even when such a file exists, and every
    // extension that holds a path separator or names "." or "..". A change
    // is made first, so the rescue copy's note tells the refusal from a
    // file that is not there.
    const char* const entries[] = {"EXE", "Com", "exe", "cOM", ".", "..", "/", "\\", "a/b", "a\\b"};
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        Session s;
        s.write_data_file(kDat);
        s.write_data_file(kBak, "hopper.exe");
        s.write_data_file(kBak, "hopper.com");
        s.keep_screens(true);
        s.run(std::string(kColourChange) + "'n" + entry + "<Enter>xy");
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.status(), 255);
        EXPECT_EQ(s.backend().keys_left(), 1u);  // the message took one key
        ASSERT_FALSE(s.screens().empty());
        EXPECT_EQ(s.screens().back(), failure_screen());
        EXPECT_EQ(s.screen(), kClearedScreen);
        EXPECT_EQ(s.data_file(), kDat);
        EXPECT_EQ(file_names(s.drive().path()),
                  (std::vector<std::string>{"hopper.com", "hopper.dat", "hopper.exe",
                                            "hopper.rescue.1"}));
        EXPECT_EQ(s.data_file("hopper.rescue.1"), kDatWithHeader2);
        const std::string notes = s.backend().exit_notes();
        EXPECT_THAT(notes, StartsWith("hopscotter: refused extension"));
        EXPECT_THAT(notes, HasSubstr(s.drive().file("hopper.rescue.1")));
    }
}

TEST(SwitchDataFile, AMissingFileEndsWith255AndRescuesOnlyWhatWasNotStored) {
    const std::string dat_with_header_3 = dat_builder().colours("3\t14\t0\t7").bytes();
    struct Case {
        const char* keys;
        const std::string& dat_after;
        std::string rescue;  // the rescue copy; empty when none is written
    };
    const Case cases[] = {
        {"'nzz<Enter>x", kDat, ""},                   // nothing changed
        {"/,xx'nzz<Enter>x", kDat, kDatWithHeader2},  // changed, not stored
        {"/,xx'yzz<Enter>x", kDatWithHeader2, ""},    // changed and stored
        {"/,xx'Y<Enter>/,xx'nzz<Enter>x", kDatWithHeader2, dat_with_header_3},  // and again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(kDat);
        s.keep_screens(true);
        s.run(c.keys);
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.status(), 255);
        ASSERT_FALSE(s.screens().empty());
        EXPECT_EQ(s.screens().back(), failure_screen());
        EXPECT_EQ(s.screen(), kClearedScreen);
        EXPECT_EQ(s.data_file(), c.dat_after);
        // One line says which file could not be opened, why, how to make
        // one, and where the unsaved changes went.
        const std::string line = "hopscotter: cannot open data file " +
                                 s.drive().file("hopper.zz") +
                                 ": No such file or directory; 'hopscotter --init zz' creates one";
        if (c.rescue.empty()) {
            EXPECT_EQ(file_names(s.drive().path()), std::vector<std::string>{"hopper.dat"});
            EXPECT_EQ(std::string(s.backend().exit_notes()), line + "\n");
        } else {
            EXPECT_EQ(file_names(s.drive().path()),
                      (std::vector<std::string>{"hopper.dat", "hopper.rescue.1"}));
            EXPECT_EQ(s.data_file("hopper.rescue.1"), c.rescue);
            EXPECT_EQ(std::string(s.backend().exit_notes()),
                      line + "; the unsaved changes were written to " +
                          s.drive().file("hopper.rescue.1") + "\n");
        }
    }
}

// An extension typed beyond ASCII (é is byte 130 of code page 437) is
// named in the line as the system names the file, in UTF-8.
TEST(SwitchDataFile, TheLineNamesAnExtensionBeyondAsciiInUtf8) {
    Session s;
    s.write_data_file(kDat);
    s.run("'n\x82<Enter>x");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(std::string(s.backend().exit_notes()),
              "hopscotter: cannot open data file " + s.drive().file("hopper.\u00E9") +
                  ": No such file or directory; 'hopscotter --init \u00E9' creates one\n");
}

// The file in use cannot be written.
class UnwritableFiles : public FileLayer {
  public:
    bool writable(const char*) override { return false; }
};

TEST(SwitchDataFile, AStoreThatFailsEndsTheProgramBeforeTheExtensionIsAsked) {
    Session s;
    UnwritableFiles files;
    s.ctx().files = &files;
    s.write_data_file(kDat);
    s.keep_screens(true);
    s.run(std::string(kColourChange) + "'ybak<Enter>");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.status(), 255);
    EXPECT_EQ(s.backend().keys_left(), 3u);  // "b" went to the message
    EXPECT_EQ(s.screens().back(), failure_screen());
    for (const std::string& screen : s.screens())
        EXPECT_THAT(screen, Not(HasSubstr("LOAD WHICH FILE?")));
    EXPECT_EQ(s.data_file(), kDat);
    EXPECT_EQ(s.data_file("hopper.rescue.1"), kDatWithHeader2);
}

TEST(SwitchDataFile, KeysTheNewFileLacksKeepTheirTexts) {
    // Line 1 and the descriptions of page 0 up to F1, then nothing: no
    // contents and no colour line.
    std::string short_file = "0\t\r\nNEW A\r\n";
    for (int k = 1; k < 36; ++k) short_file += "\r\n";
    short_file += "NEW HOME\r\n";
    Session s;
    s.write_data_file(kDat);
    s.write_data_file(short_file, "hopper.new");
    s.run("'nnew<Enter>");
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.screen(), with_keys(kDatScreen, {{"F1", "NEW HOME"}, {"A", "NEW A"}, {"B", ""}}));
    const KeyStore& store = s.ctx().store;
    EXPECT_STREQ(store.pages[0][37].description, "PROJECTS\n");
    EXPECT_STREQ(store.pages[1][36].description, "PAGE 1 F1\n");
    EXPECT_STREQ(store.pages[0][1].contents, "echo dat\n");
    EXPECT_STREQ(store.pages[0][36].contents, "\\\n");
    // The file ended before the colour line: the default colours.
    EXPECT_EQ(s.ctx().state.colors, (ColorScheme{7, 0, 0, 7}));
    EXPECT_EQ(row_colours(s.ctx().console, 3), "70x80");
}

TEST(SwitchDataFile, AutoModeStaysOnAndActsOnTheNewFilesKeys) {
    Session s;
    s.write_data_file(kDat);
    s.write_data_file(kBak, "hopper.bak");
    s.run("<F10>b'nbak<Enter><F1>");
    EXPECT_EQ(s.ctx().state.auto_mode, 1);
    EXPECT_EQ(s.ctx().state.auto_option_key, 1);
    ASSERT_EQ(s.backend().commands_run(), 1u);
    EXPECT_STREQ(s.backend().recent_command(0).line, "echo bak");
}

TEST(SwitchDataFile, WorksWhileLockedAndTheLockIsThatOfTheNewFile) {
    const std::string locked = dat_builder().header("1\tsecret").bytes();
    struct Case {
        const std::string* start;
        const std::string* other;
        const char* keys;
        const char* message;
        int lock_flag;
    };
    const Case cases[] = {
        {&locked, &kBak, "]", "AUTHORITY DENIED", 1},
        {&locked, &kBak, "'nbak<Enter>]", "REPROGRAM WHICH?", 0},
        {&kDat, &locked, "'nbak<Enter>]", "AUTHORITY DENIED", 1},
        {&kDat, &locked, "'nbak<Enter>=", "AUTHORITY DENIED", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(*c.start);
        s.write_data_file(*c.other, "hopper.bak");
        s.run(c.keys);
        EXPECT_EQ(s.row(1), row1(c.message));
        EXPECT_EQ(s.ctx().state.lock_flag, c.lock_flag);
    }
}

}  // namespace
}  // namespace hs
