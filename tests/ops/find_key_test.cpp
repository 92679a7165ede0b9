/*
 * Runs whole sessions that search the programmed keys for a typed text and turn a pane to the page
 * of the key found. A run loads the file built by sample(), feeds a key script and compares the
 * screen at the end with main_screen(), so sample() and main_screen() must agree on descriptions
 * and pages. A search remembers its text and position within a session, which is why the scripts
 * chain several searches while separate cases use separate sessions.
 */
#include "ops/find_key.h"

#include <gtest/gtest.h>

#include <string>

#include "support/data_file_builder.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::empty_main_screen;
using test::field;
using test::row1;
using test::screen_with;
using test::Session;
using test::with_keys;

// Keys on pages of both panes; two of them hold "projects".
DataFileBuilder sample(const std::string& header = "0\t") {
    // Indexes 0-25 are the letters, 26-35 the digits and 36 upwards the directory keys, so (5, 37)
    // is F2 and (9, 35) is key 9. Key 9 matches "projects" only through its contents, and in
    // another case of letters.
    return DataFileBuilder()
        .header(header)
        .description(0, 36, "HOME")
        .contents(0, 36, "\\")
        .description(5, 37, "PROJECTS")
        .contents(5, 37, "\\work\\projects")
        .description(0, 0, "LIST")
        .contents(0, 0, "ls -la")
        .description(3, 6, "MAIL")
        .contents(3, 6, "mutt -f $")
        .description(9, 35, "BACKUP")
        .contents(9, 35, "rsync -a ~/Projects /mnt")
        .description(7, 1, "AB")
        .contents(7, 1, "CD");
}

// The main screen of sample() with the pages given shown, and row 1.
std::string main_screen(int directory_page, int operation_page, const std::string& first_row) {
    // These descriptions repeat sample() by hand, so a key changed there must change here too. A
    // page without an entry, such as operation page 1, gives an empty pane.
    test::KeyTexts keys;
    if (directory_page == 0) keys.push_back({"F1", "HOME"});
    if (directory_page == 5) keys.push_back({"F2", "PROJECTS"});
    if (operation_page == 0) keys.push_back({"A", "LIST"});
    if (operation_page == 3) keys.push_back({"G", "MAIL"});
    if (operation_page == 7) keys.push_back({"B", "AB"});
    if (operation_page == 9) keys.push_back({"9", "BACKUP"});
    return screen_with(with_keys(empty_main_screen(), keys), first_row);
}

struct FindCase {
    const char* name;
    std::string keys;
    std::string screen;
};

TEST(FindKey, TurnsThePaneToTheFirstKeyThatHoldsTheText) {
    // In the indicator the left number is the directory page and the right one the operation page,
    // while < or > points to the active pane. A hit therefore changes one number and perhaps the
    // sign: after F2 on page 5, the next hit gives "5 > 9" and leaves the directory page at 5.
    const FindCase cases[] = {
        {"ADescription", "<C-f>projects<Enter>",
         main_screen(5, 0, row1("FOUND F2 ON DIRECTORY PAGE 5", "5 < 0"))},
        {"TheContents", "<C-f>mutt<Enter>",
         main_screen(0, 3, row1("FOUND G ON OPERATION PAGE 3", "0 > 3"))},
        {"WhateverTheCaseOfItsLetters", "<C-f>MuTt -F<Enter>",
         main_screen(0, 3, row1("FOUND G ON OPERATION PAGE 3", "0 > 3"))},
        // The directory keys come first, F1 of page 0 before all.
        {"DirectoryKeysFirst", "<C-f>\\<Enter>",
         main_screen(0, 0, row1("FOUND F1 ON DIRECTORY PAGE 0", "0 < 0"))},
        {"TheNextKeyForAnEmptyEntry", "<C-f>projects<Enter><C-f><Enter>",
         main_screen(5, 9, row1("FOUND 9 ON OPERATION PAGE 9", "5 > 9"))},
        {"RoundPastTheLastKey", "<C-f>projects<Enter><C-f><Enter><C-f><Enter>",
         main_screen(5, 9, row1("FOUND F2 ON DIRECTORY PAGE 5", "5 < 9"))},
        {"AKeyThatAloneHoldsItIsFoundAgain", "<C-f>mail<Enter><C-f><Enter>",
         main_screen(0, 3, row1("FOUND G ON OPERATION PAGE 3", "0 > 3"))},
        {"ANewTextStartsAtTheFirstKeyAgain", "<C-f>projects<Enter><C-f>projects<Enter>",
         main_screen(5, 0, row1("FOUND F2 ON DIRECTORY PAGE 5", "5 < 0"))},
        {"NothingHoldsIt", "<Right><Up><C-f>nowhere<Enter>",
         main_screen(0, 1, row1("NOT FOUND", "0 > 1"))},
        // The description and the contents are two texts.
        {"NotAcrossDescriptionAndContents", "<C-f>BC<Enter>", main_screen(0, 0, row1("NOT FOUND"))},
        {"AnEmptyEntryWithNoTextBefore", "<C-f><Enter>", main_screen(0, 0, row1("NOT FOUND"))},
        {"AnEmptyEntryAfterNothingWasFound", "<C-f>nowhere<Enter><C-f><Enter>",
         main_screen(0, 0, row1("NOT FOUND"))},
        {"EscCancels", "<Right><C-f>projects<Esc>",
         main_screen(0, 0, row1("COMMAND CANCELED", "0 > 0"))},
        {"TheFieldTakesTwentyCharacters", "<C-f>" + std::string(25, 'x'),
         main_screen(0, 0, row1(field("FIND? ", std::string(20, 'x'), 20)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The session must be new for each case, or the text remembered by one search would answer
        // the empty entry of the next.
        Session s;
        s.write_data_file(sample().bytes());
        s.run(c.keys);
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.screen(), c.screen);
    }
}

TEST(FindKey, ThePromptIsAFieldOfTwentyPlacesAfterFind) {
    Session s;
    s.keep_screens(true);
    s.write_data_file(sample().bytes());
    s.run("<C-f>ma");
    // Three keys give four waits: the main screen, the empty field, "m" and "ma". The assertion
    // stops the test before an index could run past the list.
    ASSERT_EQ(s.screens().size(), 4u);
    EXPECT_EQ(s.screens()[1], main_screen(0, 0, row1(field("FIND? ", "", 20))));
    EXPECT_EQ(s.screen(), main_screen(0, 0, row1(field("FIND? ", "ma", 20))));
}

TEST(FindKey, ALockedFileIsSearchedAndTheFoundKeyIsPressedAsUsual) {
    Session s;
    s.write_data_file(sample("1\t").bytes());
    // The search leaves the operation pane on page 9, so a plain 9 now presses the key just found.
    s.run("<C-f>backup<Enter>9x");
    EXPECT_EQ(s.backend().commands_run(), 1u);
    EXPECT_EQ(std::string(s.backend().recent_command(0).line), "rsync -a ~/Projects /mnt");
}

}  // namespace
}  // namespace hs
