// Moving a key within its page and copying it to the next or prior page
// with =, through whole program runs, checked on every record of the store.
#include "ops/move_copy.h"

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
using test::KeyTexts;
using test::row1;
using test::screen_with;
using test::Session;
using test::with_keys;
using test::with_row1;

// "A"-"Z", "0"-"9" for operation keys, "F1"-"F9" for directory keys.
std::string key_label(int key) {
    if (key >= kFirstDirectoryKey) return "F" + std::to_string(key - 35);
    return std::string(1, key_character(key));
}

// Every record of every page holds texts of its own: the description
// "<page> <key>", the contents "cd <page><key>" or "echo <page><key>".
std::string full_file() {
    DataFileBuilder file;
    for (int p = 0; p < kPages; ++p)
        for (int k = 0; k < kKeysPerPage; ++k) {
            const std::string name = std::to_string(p) + " " + key_label(k);
            file.description(p, k, name);
            file.contents(p, k, (k >= kFirstDirectoryKey ? "cd " : "echo ") + name);
        }
    return file.bytes();
}

// The descriptions of keys first to last of the page as the main screen
// shows them, "<page> <key>" each.
KeyTexts descriptions(int page, int first = 0, int last = kKeysPerPage - 1) {
    KeyTexts keys;
    for (int k = first; k <= last; ++k)
        keys.push_back({key_label(k), std::to_string(page) + " " + key_label(k)});
    return keys;
}

const std::string kMainScreen = with_keys(empty_main_screen(), descriptions(0));

KeyStore full_store() {
    Session s;
    s.write_data_file(full_file());
    s.run("");
    return s.ctx().store;
}

// Record (page, key) holds afterwards what record (from_page, from_key)
// held before.
struct Change {
    int page, key, from_page, from_key;
};
using Changes = std::vector<Change>;

int operation_index(char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' : 26 + (c - '0');
}

// The operation keys of a page as they stand afterwards, each named by the
// key it held before: "BA..." says the old B is now on A and the old A on B.
Changes operation_order(int page, const char* order) {
    EXPECT_EQ(std::strlen(order), 36u);
    Changes changes;
    for (int i = 0; i < kOperationKeys; ++i)
        if (operation_index(order[i]) != i)
            changes.push_back({page, i, page, operation_index(order[i])});
    return changes;
}

// The same for the directory keys, named 1-9 for F1-F9.
Changes directory_order(int page, const char* order) {
    EXPECT_EQ(std::strlen(order), 9u);
    Changes changes;
    for (int i = 0; i < 9; ++i)
        if (order[i] != '1' + i)
            changes.push_back(
                {page, kFirstDirectoryKey + i, page, kFirstDirectoryKey + order[i] - '1'});
    return changes;
}

// Compares every record of the store with the expected outcome.
void expect_store(const KeyStore& before, const KeyStore& after, const Changes& changes) {
    KeyStore expected = before;
    for (const Change& c : changes)
        expected.pages[c.page][c.key] = before.pages[c.from_page][c.from_key];
    for (int p = 0; p < kPages; ++p)
        for (int k = 0; k < kKeysPerPage; ++k) {
            SCOPED_TRACE(std::to_string(p) + " " + key_label(k));
            EXPECT_STREQ(after.pages[p][k].description, expected.pages[p][k].description);
            EXPECT_STREQ(after.pages[p][k].contents, expected.pages[p][k].contents);
        }
}

struct TransferCase {
    std::string keys;
    Changes changes;
    const char* indicator;
};

TEST(MoveCopyKey, MovesWithinThePageAndCopiesToTheNextOrPriorPage) {
    const std::string up9 = "<Up><Up><Up><Up><Up><Up><Up><Up><Up>";
    const TransferCase cases[] = {
        // Moves: the keys between close up.
        {"=<F1><F3>", directory_order(0, "231456789"), "0 < 0"},
        {"=<F3><F1>", directory_order(0, "312456789"), "0 < 0"},
        {"=<F9><F1>", directory_order(0, "912345678"), "0 < 0"},
        {"=kh", operation_order(0, "ABCDEFGKHIJLMNOPQRSTUVWXYZ0123456789"), "0 < 0"},
        {"=a9", operation_order(0, "BCDEFGHIJKLMNOPQRSTUVWXYZ0123456789A"), "0 < 0"},
        {"=9a", operation_order(0, "9ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"), "0 < 0"},
        {"=0z", operation_order(0, "ABCDEFGHIJKLMNOPQRSTUVWXY0Z123456789"), "0 < 0"},
        {"=<F5><F5>", {}, "0 < 0"},
        {"=qq", {}, "0 < 0"},
        // On the page of the key's own pane, whichever pane is active.
        {"<Up><Up><Up>=kh", operation_order(0, "ABCDEFGKHIJLMNOPQRSTUVWXYZ0123456789"), "3 < 0"},
        {"<Right><Up><Up><Up><Up><Up>=kh",
         operation_order(5, "ABCDEFGKHIJLMNOPQRSTUVWXYZ0123456789"), "0 > 5"},
        {"<Up><Up><Right><Up>=<F1><F3>", directory_order(2, "231456789"), "2 > 1"},
        // Copies: the same key of the next (Up, PgUp) or prior (Down,
        // PgDn) page of the from key's pane, with wrap.
        {up9 + "=<F9><Up>", {{0, 44, 9, 44}}, "9 < 0"},
        {"=a<PgDn>", {{9, 0, 0, 0}}, "0 < 0"},
        {"=b<PgUp>", {{1, 1, 0, 1}}, "0 < 0"},
        {"=<F4><Down>", {{9, 39, 0, 39}}, "0 < 0"},
        {"<Up><Up>=<F4><Down>", {{1, 39, 2, 39}}, "2 < 0"},
        {"<Right><PgDn>=9<Up>", {{0, 35, 9, 35}}, "0 > 9"},
        {"<Right><PgDn>=9<PgUp>", {{0, 35, 9, 35}}, "0 > 9"},
        {"<Right><Up><Up><Up>=m<Down>", {{2, 12, 3, 12}}, "0 > 3"},
        {"<Right>=<F2><Up>", {{1, 37, 0, 37}}, "0 > 0"},
        {up9 + "<Right>=a<Up>", {{1, 0, 0, 0}}, "9 > 0"},
    };
    const KeyStore before = full_store();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(full_file());
        s.run(c.keys);
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.row(1), row1("COPYING FINISHED", c.indicator));
        expect_store(before, s.ctx().store, c.changes);
    }
}

TEST(MoveCopyKey, EveryOtherPairIsAnInvalidTransfer) {
    const char* const cases[] = {
        "=<F1>a",   "=a<F1>",      "=<F9>9",    "=9<F9>",  "=<Esc><Up>", "=b<Home>",
        "=b<End>",  "=b<Left>",    "=b<Right>", "=b<F10>", "=b<Esc>",    "=b<Tab>",
        "=b<Ins>",  "=b<Enter>",   "=b=",       "=<F1>;",  "=<F10><F1>", "=<Up><Up>",
        "=<PgDn>a", "=<Home><F2>", "=<Tab>a",   "=[b",     "=<Del><Up>", "=<Chr:255>a",
    };
    const KeyStore before = full_store();
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        Session s;
        s.write_data_file(full_file());
        s.run(keys);
        // Neither key was dispatched: the program runs on, no page turned.
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.screen(), screen_with(kMainScreen, row1("INVALID TRANSFER")));
        expect_store(before, s.ctx().store, {});
    }
}

TEST(MoveCopyKey, AsksForBothKeysBeforeTestingEither) {
    Session s;
    s.keep_screens(true);
    s.write_data_file(full_file());
    s.run("=<Esc><Up>");
    ASSERT_EQ(s.screens().size(), 4u);
    EXPECT_EQ(s.screens()[1], screen_with(kMainScreen, row1("MOVE FROM WHICH?")));
    EXPECT_EQ(s.screens()[2], screen_with(kMainScreen, row1("MOVE ONTO WHICH?")));
    EXPECT_EQ(s.screens()[3], screen_with(kMainScreen, row1("INVALID TRANSFER")));
}

TEST(MoveCopyKey, AMoveRedrawsItsPaneAndACopyNothing) {
    Session dir;
    dir.write_data_file(full_file());
    dir.run("=<F1><F3>");
    EXPECT_EQ(dir.screen(), with_keys(with_row1(kMainScreen, "COPYING FINISHED"),
                                      {{"F1", "0 F2"}, {"F2", "0 F3"}, {"F3", "0 F1"}}));

    Session op;
    op.write_data_file(full_file());
    op.run("=kh");
    EXPECT_EQ(op.screen(), with_keys(with_row1(kMainScreen, "COPYING FINISHED"),
                                     {{"H", "0 K"}, {"I", "0 H"}, {"J", "0 I"}, {"K", "0 J"}}));

    // The same key on both prompts: nothing moves, the message is the same.
    Session same;
    same.write_data_file(full_file());
    same.run("=<F5><F5>");
    EXPECT_EQ(same.screen(), screen_with(kMainScreen, row1("COPYING FINISHED")));

    // A copy is not seen until the user turns to the page it went to.
    Session copy;
    copy.write_data_file(full_file());
    copy.run("=<F2><Up>");
    EXPECT_EQ(copy.screen(), screen_with(kMainScreen, row1("COPYING FINISHED")));
    Session turned;
    turned.write_data_file(full_file());
    turned.run("=<F2><Up><Up>");
    KeyTexts page1 = descriptions(1, kFirstDirectoryKey);  // with F2 of page 0 on it
    page1.push_back({"F2", "0 F2"});
    EXPECT_EQ(turned.screen(),
              with_keys(with_row1(kMainScreen, "DIRECTORY KEYS  10- 18", "1 < 0"), page1));
}

TEST(MoveCopyKey, TheFileHoldsTheMovedRecordsAfterTab) {
    Session s;
    s.write_data_file(full_file());
    s.run("=0z=a<PgDn><Tab>");
    EXPECT_TRUE(s.ended());
    Session again;
    again.write_data_file(s.data_file());
    again.run("");
    expect_store(full_store(), again.ctx().store, {{0, 25, 0, 26}, {0, 26, 0, 25}, {9, 0, 0, 0}});
}

// The two helpers on a store of their own, where a record's texts may lack
// their line end: whole records travel as they are.
TEST(MoveWithinPage, TakesWholeRecordsAndLeavesTheOtherKindAlone) {
    KeyStore store{};
    std::strcpy(store.pages[3][0].description, "first\n");
    std::strcpy(store.pages[3][0].contents, "no line end");
    std::strcpy(store.pages[3][1].description, "second\n");
    std::strcpy(store.pages[3][36].description, "F1\n");
    move_within_page(store, 3, 0, 35);
    EXPECT_STREQ(store.pages[3][35].description, "first\n");
    EXPECT_STREQ(store.pages[3][35].contents, "no line end");
    EXPECT_STREQ(store.pages[3][0].description, "second\n");
    EXPECT_STREQ(store.pages[3][34].description, "");
    EXPECT_STREQ(store.pages[3][36].description, "F1\n");

    copy_to_page(store, 3, 4, 35);
    EXPECT_STREQ(store.pages[4][35].contents, "no line end");
    EXPECT_STREQ(store.pages[3][35].contents, "no line end");
}

}  // namespace
}  // namespace hs
