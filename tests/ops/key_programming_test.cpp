// Showing a key's contents with [ and programming a key with ], through
// whole program runs.
#include "ops/key_programming.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::empty_main_screen;
using test::row1;
using test::screen_with;
using test::Session;
using test::with_keys;
using test::with_row1;

// 50 characters, the longest contents a key holds.
constexpr char kLongest[] = "echo ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqr";
// sizeof counts the terminating null too, hence the - 1. The parts are 5 + 26 + 1 + 18 = 50
// characters.
static_assert(sizeof kLongest - 1 == 50);
// The case tables keep plain pointers into this string and the next, so both have to outlive the
// tests and can't be temporaries inside a table.
const std::string kLongestShown = std::string("CONTENTS OF KEY: ") + kLongest;
const std::string kLongestStored = std::string(kLongest) + "\n";

// Keys on page 0 of both panes, directory page 4 and operation page 7.
DataFileBuilder sample_builder() {
    // Pages 4 and 7 reuse keys that page 0 also fills, F3 and A, with different texts, so a read
    // or write on the wrong page shows up. Key C has a description but no contents, and key B
    // holds percent signs that would be altered if its contents were used as a format.
    return DataFileBuilder()
        .description(0, 36, "HOME")
        .contents(0, 36, "\\home")
        .description(0, 37, "PROJECTS")
        .contents(0, 37, "\\work\\projects")
        .description(0, 38, "DOCS")
        .contents(0, 38, "\\docs")
        .description(0, 0, "LIST FILES")
        .contents(0, 0, "ls -l")
        .description(0, 1, "CLOCK")
        .contents(0, 1, "date +%H:%M %s %d")
        .description(0, 2, "EMPTY CONTENTS")
        .description(0, 3, "LONGEST COMMAND")
        .contents(0, 3, kLongest)
        .description(0, 11, "KEY L")
        .contents(0, 11, "echo L")
        .description(4, 38, "PAGE 4 F3")
        .contents(4, 38, "\\srv\\page4")
        .description(7, 0, "PAGE 7 A")
        .contents(7, 0, "echo seven");
}

// Tests that need a variant of the file start from sample_builder() instead and override single
// entries before taking the bytes.
std::string sample_file() {
    return sample_builder().bytes();
}

// This must list the page 0 descriptions of sample_builder(), because the screen tests state their
// expectation as this screen plus a few changed rows.
const std::string kMainScreen = with_keys(empty_main_screen(), {{"F1", "HOME"},
                                                                {"F2", "PROJECTS"},
                                                                {"F3", "DOCS"},
                                                                {"A", "LIST FILES"},
                                                                {"B", "CLOCK"},
                                                                {"C", "EMPTY CONTENTS"},
                                                                {"D", "LONGEST COMMAND"},
                                                                {"L", "KEY L"}});

// The store as the sample file loads it, before any key.
KeyStore sample_store() {
    // An empty script loads the file and presses nothing. The store is returned by value because
    // the session that owns it ends with this function.
    Session s;
    s.write_data_file(sample_file());
    s.run("");
    return s.ctx().store;
}

// Index 36 is F1, so a directory key's number is its index less 35: page 4, key 38 becomes "4 F3".
std::string key_name(int page, int key) {
    std::string name = std::to_string(page) + " ";
    if (key >= kFirstDirectoryKey) return name + "F" + std::to_string(key - 35);
    return name + key_character(key);
}

// The records whose texts differ between the two stores, as "page key".
std::vector<std::string> changed_records(const KeyStore& before, const KeyStore& after) {
    // strcmp stops at the terminating null, so leftover bytes behind a shorter text don't count as
    // a change. An empty result means that both texts of each record on each page are equal.
    std::vector<std::string> changed;
    for (int p = 0; p < kPages; ++p)
        for (int k = 0; k < kKeysPerPage; ++k)
            if (std::strcmp(before.pages[p][k].description, after.pages[p][k].description) != 0 ||
                std::strcmp(before.pages[p][k].contents, after.pages[p][k].contents) != 0)
                changed.push_back(key_name(p, k));
    return changed;
}

// The directory pane is active at the start, so bare Ups turn its pages. When both strings are
// joined this one has to come first: after the Right in kOperationPage7, further Ups turn the
// operation pages.
const char* const kDirectoryPage4 = "<Up><Up><Up><Up>";
const char* const kOperationPage7 = "<Right><Up><Up><Up><Up><Up><Up><Up>";

struct DisplayCase {
    std::string keys;
    const char* message;
    const char* indicator;
};

TEST(DisplayKey, ShowsTheContentsOfTheKeyOnThePageItsPaneShows) {
    // The first case stops at the prompt, with no second key given. In the later ones the second
    // key is only an answer to the prompt: Esc and Tab, which end the program from the main
    // screen, leave it running here, and a second [ opens no new prompt. With the panes at "4 >
    // 7", F3 is still read from directory page 4 although the operation pane is active.
    const DisplayCase cases[] = {
        {"[", "REDISPLAY WHICH?", "0 < 0"},
        {"[<F1>", "CONTENTS OF KEY: \\home", "0 < 0"},
        {"[<F2>", "CONTENTS OF KEY: \\work\\projects", "0 < 0"},
        {"[a", "CONTENTS OF KEY: ls -l", "0 < 0"},
        {"[A", "CONTENTS OF KEY: ls -l", "0 < 0"},
        // The contents are an argument, not the format.
        {"[b", "CONTENTS OF KEY: date +%H:%M %s %d", "0 < 0"},
        {"[c", "CONTENTS OF KEY:", "0 < 0"},
        {"[d", kLongestShown.c_str(), "0 < 0"},
        {"[<F9>", "CONTENTS OF KEY:", "0 < 0"},
        {std::string(kDirectoryPage4) + "[<F3>", "CONTENTS OF KEY: \\srv\\page4", "4 < 0"},
        {std::string(kDirectoryPage4) + kOperationPage7 + "[<F3>", "CONTENTS OF KEY: \\srv\\page4",
         "4 > 7"},
        {std::string(kOperationPage7) + "[a", "CONTENTS OF KEY: echo seven", "0 > 7"},
        {std::string(kOperationPage7) + "[<F1>", "CONTENTS OF KEY: \\home", "0 > 7"},
        {std::string(kDirectoryPage4) + "[a", "CONTENTS OF KEY: ls -l", "4 < 0"},
        {"[<F10>", "INVALID KEYPRESS", "0 < 0"},
        {"[<PgUp>", "INVALID KEYPRESS", "0 < 0"},
        {"[<Esc>", "INVALID KEYPRESS", "0 < 0"},
        {"[<Tab>", "INVALID KEYPRESS", "0 < 0"},
        {"[[", "INVALID KEYPRESS", "0 < 0"},
    };
    // One untouched copy serves as the reference for the whole table, since a case changes only
    // the store of its own session.
    const KeyStore before = sample_store();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(sample_file());
        s.run(c.keys);
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.row(1), row1(c.message, c.indicator));
        EXPECT_EQ(changed_records(before, s.ctx().store), std::vector<std::string>{});
    }
}

TEST(DisplayKey, ChangesNothingElseOnTheScreen) {
    Session s;
    s.write_data_file(sample_file());
    s.run("[b");
    EXPECT_EQ(s.screen(), screen_with(kMainScreen, row1("CONTENTS OF KEY: date +%H:%M %s %d")));
    // The next key clears the message.
    Session next;
    next.write_data_file(sample_file());
    next.run("[b<Right>");
    EXPECT_EQ(next.row(1), row1("OPERATION PANE ENABLED", "0 > 0"));
}

// Null and "\n" are different outcomes: null means the entry was cancelled and the old text stays,
// while "\n" means Enter was pressed on an empty field and the old text was replaced.
struct ReprogramCase {
    std::string keys;
    int page, key;            // the record that may change
    const char* description;  // what it holds afterwards; null: as before
    const char* contents;     // the same for the contents
    const char* message;
    const char* indicator;
};

TEST(ReprogramKey, StoresEachAcceptedEntryWithItsLineEndOnThePageShown) {
    // The final message depends on the contents entry alone. "]bTIME<Enter><Esc>" reports RETAINED
    // although the description has changed, and "]b<Esc>date<Enter>" reports UPGRADED although it
    // has not. Esc also drops what was already typed, as with "EL" for key L. In the length case
    // 21 letters are typed and 20 are stored before the line end, and the X after the 50
    // characters of kLongest is lost.
    const ReprogramCase cases[] = {
        {"]<F2>SOURCES<Enter>\\src<Enter>", 0, 37, "SOURCES\n", "\\src\n",
         "CONTENTS OF KEY UPGRADED", "0 < 0"},
        {"]bTIME<Enter>date<Enter>", 0, 1, "TIME\n", "date\n", "CONTENTS OF KEY UPGRADED", "0 < 0"},
        // The description is kept when the contents are cancelled.
        {"]bTIME<Enter><Esc>", 0, 1, "TIME\n", nullptr, "CONTENTS OF KEY RETAINED", "0 < 0"},
        {"]b<Esc>date<Enter>", 0, 1, nullptr, "date\n", "CONTENTS OF KEY UPGRADED", "0 < 0"},
        {"]b<Esc><Esc>", 0, 1, nullptr, nullptr, "CONTENTS OF KEY RETAINED", "0 < 0"},
        {"]<F1><Esc><Esc>", 0, 36, nullptr, nullptr, "CONTENTS OF KEY RETAINED", "0 < 0"},
        // An accepted empty field is a bare line end.
        {"]a<Enter>ls<Enter>", 0, 0, "\n", "ls\n", "CONTENTS OF KEY UPGRADED", "0 < 0"},
        {"]a<Enter><Enter>", 0, 0, "\n", "\n", "CONTENTS OF KEY UPGRADED", "0 < 0"},
        // An empty key gets its first texts; an upper-case letter names it too.
        {"]ZNEW<Enter>echo new<Enter>", 0, 25, "NEW\n", "echo new\n", "CONTENTS OF KEY UPGRADED",
         "0 < 0"},
        {"]9NINE<Enter>echo 9<Enter>", 0, 35, "NINE\n", "echo 9\n", "CONTENTS OF KEY UPGRADED",
         "0 < 0"},
        // The fields stop at 20 and 50 characters.
        {std::string("]dABCDEFGHIJKLMNOPQRSTU<Enter>") + kLongest + "X<Enter>", 0, 3,
         "ABCDEFGHIJKLMNOPQRST\n", kLongestStored.c_str(), "CONTENTS OF KEY UPGRADED", "0 < 0"},
        // Pages other than 0: the key's own pane decides the page.
        {std::string(kDirectoryPage4) + "]<F3>P4<Enter>\\p4<Enter>", 4, 38, "P4\n", "\\p4\n",
         "CONTENTS OF KEY UPGRADED", "4 < 0"},
        {std::string(kDirectoryPage4) + kOperationPage7 + "]aSEVEN<Enter>echo 7<Enter>", 7, 0,
         "SEVEN\n", "echo 7\n", "CONTENTS OF KEY UPGRADED", "4 > 7"},
        {std::string(kOperationPage7) + "]<F1>ROOT<Enter>\\<Enter>", 0, 36, "ROOT\n", "\\\n",
         "CONTENTS OF KEY UPGRADED", "0 > 7"},
        {std::string(kDirectoryPage4) + "]lEL<Esc>echo el<Enter>", 0, 11, nullptr, "echo el\n",
         "CONTENTS OF KEY UPGRADED", "4 < 0"},
    };
    const KeyStore before = sample_store();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(sample_file());
        s.run(c.keys);
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.row(1), row1(c.message, c.indicator));
        const KeyRecord& was = before.pages[c.page][c.key];
        // This refers into the session's own store, so it is valid only while s lives, to the end
        // of this pass.
        const KeyRecord& now = s.ctx().store.pages[c.page][c.key];
        EXPECT_STREQ(now.description, c.description ? c.description : was.description);
        EXPECT_STREQ(now.contents, c.contents ? c.contents : was.contents);
        // One changed record is expected as soon as either entry is accepted, and none when both
        // are cancelled. A new case has to enter a text that differs from the stored one, or
        // changed_records() would find nothing and the comparison would fail.
        std::vector<std::string> expected_changes;
        if (c.description || c.contents) expected_changes.push_back(key_name(c.page, c.key));
        EXPECT_EQ(changed_records(before, s.ctx().store), expected_changes);
    }
}

TEST(ReprogramKey, AKeyThatIsNotProgrammableEndsTheOperationAtOnce) {
    const char* const cases[] = {"]<F10>", "]<PgUp>", "]<Left>", "]<Ins>",
                                 "];",     "]<Esc>",  "]<Tab>",  "]<Enter>"};
    const KeyStore before = sample_store();
    // Tab and Esc are in the list because they would end the program if they reached the main
    // screen; here the prompt has to consume them.
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        Session s;
        s.write_data_file(sample_file());
        s.run(keys);
        EXPECT_FALSE(s.ended());
        // Nothing more is asked and nothing redrawn: the main screen waits.
        EXPECT_EQ(s.screen(), screen_with(kMainScreen, row1("INVALID KEYPRESS")));
        EXPECT_EQ(changed_records(before, s.ctx().store), std::vector<std::string>{});
    }
}

TEST(ReprogramKey, PromptsFollowOneAnotherOnRowOneWithEmptyFields) {
    Session s;
    s.keep_screens(true);
    s.write_data_file(sample_file());
    s.run("]bTI<Enter>da<Enter>");
    const std::vector<std::string>& at = s.screens();  // the screen at each key wait
    // The script has eight keys, and the wait after the last one makes nine. Index n is thus the
    // screen after n keys: 2 follows "]b", 4 follows "TI", 5 follows the first Enter and 7 follows
    // "da".
    ASSERT_EQ(at.size(), 9u);
    // The underscores fill the unused places of a field, so two typed letters leave 18 of 20 here
    // and 48 of 50 in the contents field.
    const std::string description_field = "KEY DESCRIPTION? " + std::string(20, '_');
    const std::string contents_field = "CONTENTS OF KEY? " + std::string(50, '_');
    EXPECT_EQ(at[1], screen_with(kMainScreen, row1("REPROGRAM WHICH?")));
    // The field is empty, never the present description.
    EXPECT_EQ(at[2], screen_with(kMainScreen, row1(description_field)));
    EXPECT_EQ(at[4], screen_with(kMainScreen, row1("KEY DESCRIPTION? TI" + std::string(18, '_'))));
    // The description is stored already, but the pane waits for the end.
    EXPECT_EQ(at[5], screen_with(kMainScreen, row1(contents_field)));
    EXPECT_EQ(at[7], screen_with(kMainScreen, row1("CONTENTS OF KEY? da" + std::string(48, '_'))));
    EXPECT_EQ(s.screen(),
              with_keys(with_row1(kMainScreen, "CONTENTS OF KEY UPGRADED"), {{"B", "TI"}}));
}

TEST(ReprogramKey, RedrawsOnlyThePaneOfTheKey) {
    Session dir;
    dir.write_data_file(sample_file());
    dir.run("]<F3>LONG DIRECTORY KEY<Enter>\\a<Enter>");
    // Comparing the whole screen also checks that the operation pane and the other directory rows
    // are as they were.
    EXPECT_EQ(dir.screen(), with_keys(with_row1(kMainScreen, "CONTENTS OF KEY UPGRADED"),
                                      {{"F3", "LONG DIRECTORY KEY"}}));

    // An empty description leaves its row blank; the keys below keep theirs.
    Session op;
    op.write_data_file(sample_file());
    op.run("]a<Enter>x<Enter>");
    EXPECT_EQ(op.screen(),
              with_keys(with_row1(kMainScreen, "CONTENTS OF KEY UPGRADED"), {{"A", ""}}));
}

TEST(ReprogramKey, OnAnotherPageThePaneShowsThatPage) {
    Session s;
    s.write_data_file(sample_file());
    // The contents are cancelled on purpose: the pane must show the accepted description even when
    // the message says RETAINED. Sample page 7 has only key A, so C, D and L, which are filled on
    // page 0, are expected blank.
    s.run(std::string(kOperationPage7) + "]bSEVEN B<Enter><Esc>");
    // Page 7 of the operation keys with B's new description; the directory
    // pane as it was.
    EXPECT_EQ(s.screen(),
              with_keys(with_row1(kMainScreen, "CONTENTS OF KEY RETAINED", "0 > 7"),
                        {{"A", "PAGE 7 A"}, {"B", "SEVEN B"}, {"C", ""}, {"D", ""}, {"L", ""}}));
}

TEST(ReprogramKey, TheNewTextsReachTheDataFileOnlyWithTab) {
    const std::string original = sample_file();
    Session esc;
    esc.write_data_file(original);
    // The second Enter completes the operation, so this Esc reaches the main screen and ends the
    // program without saving, instead of cancelling a field.
    esc.run("]bTIME<Enter>date<Enter><Esc>");
    EXPECT_TRUE(esc.ended());
    EXPECT_EQ(esc.data_file(), original);

    Session tab;
    tab.write_data_file(original);
    tab.run("]bTIME<Enter>date<Enter><Tab>");
    EXPECT_TRUE(tab.ended());
    // The sample with key B reprogrammed.
    EXPECT_EQ(tab.data_file(),
              sample_builder().description(0, 1, "TIME").contents(0, 1, "date").bytes());

    // Loading the saved bytes in a new session checks the full round trip, with the description
    // back in its pane and the contents readable through [.
    Session again;
    again.write_data_file(tab.data_file());
    again.run("[b");
    EXPECT_EQ(again.screen(),
              with_keys(with_row1(kMainScreen, "CONTENTS OF KEY: date"), {{"B", "TIME"}}));
}

}  // namespace
}  // namespace hs
