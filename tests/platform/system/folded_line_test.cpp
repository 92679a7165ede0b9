// Lines of the program's own folded to the terminal's width: at blanks, a
// long path after its slashes, nothing at all where there is no width.
#include "platform/system/folded_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "support/child_process.h"

namespace hs {
namespace {

std::string folded(const std::string& text, int width) {
    char out[512];
    const size_t n = fold_line(text.c_str(), width, out, sizeof out);
    EXPECT_EQ(n, std::string(out).size());
    return out;
}

TEST(FoldLine, BreaksAtBlanksAndLongWordsAfterTheirSlashes) {
    const struct {
        int width;
        const char* text;
        const char* lines;
    } cases[] = {
        {0, "no terminal, no folding at all", "no terminal, no folding at all"},
        {80, "short enough", "short enough"},
        {10, "aaa bbb ccc", "aaa bbb\nccc"},
        {7, "aaa bbb", "aaa bbb"},  // a line may fill the width
        {6, "aaa bbb", "aaa\nbbb"},
        {20, "a  b", "a  b"},     // blanks inside a line stay as they are
        {3, "aa  bb", "aa\nbb"},  // those at a break go
        {10, "end ", "end"},
        // a word wider than the line: after its last slash that fits, else
        // where the line is full
        {10, "a/very/long/path/name", "a/very/\nlong/path/\nname"},
        {5, "abcdefghij", "abcde\nfghij"},
        {10, "run: /aa/bbbbbbbbbbbb: No", "run:\n/aa/\nbbbbbbbbbb\nbb: No"},
        {1, "ab c", "a\nb\nc"},
        // the line the program writes when a command's directory is gone
        {40,
         "hopscotter: the command did not run: /home/user/my projects/old: No such file or "
         "directory",
         "hopscotter: the command did not run:\n/home/user/my projects/old: No such file\nor "
         "directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.text);
        EXPECT_EQ(folded(c.text, c.width), c.lines);
    }
}

// Characters count the columns the locale gives them; a byte that is no
// character of the locale counts one.
TEST(FoldLine, CountsColumnsAsTheLocaleShowsCharacters) {
    const struct {
        const char* locale;
        int width;
        const char* text;
        const char* lines;
    } cases[] = {
        {"C.UTF-8", 7, "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9"},  // ééé ééé
        {"C.UTF-8", 4, "\xE6\x97\xA5\xE6\x9C\xAC \xE8\xAA\x9E",
         "\xE6\x97\xA5\xE6\x9C\xAC\n\xE8\xAA\x9E"},  // 日本 語: two columns each
        {"C.UTF-8", 3, "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\n\xE6\x9C\xAC"},
        {"C.UTF-8", 1, "\xE6\x97\xA5", "\xE6\x97\xA5"},  // wider than the line, still shown
        {"C.UTF-8", 3, "\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\n\xFF"},
        {"C.UTF-8", 5, "\xC3\xA9\xC3\xA9 x", "\xC3\xA9\xC3\xA9 x"},
        {"C", 5, "\xC3\xA9\xC3\xA9 x", "\xC3\xA9\xC3\xA9\nx"},  // four bytes, four columns
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.width));
        const auto child = test::run_in_child([&] {
            if (!std::setlocale(LC_CTYPE, c.locale)) return std::string("!no locale");
            char out[64];
            fold_line(c.text, c.width, out, sizeof out);
            return std::string(out);
        });
        ASSERT_TRUE(child);
        EXPECT_EQ(child->text, c.lines);
    }
}

TEST(FoldLine, WhatDoesNotFitIsCutAndTheTextStaysTerminated) {
    char out[8];
    EXPECT_EQ(fold_line("aaa bbb ccc", 5, out, sizeof out), 7u);
    EXPECT_STREQ(out, "aaa\nbbb");
    EXPECT_EQ(fold_line("anything", 5, out, 0), 0u);
}

TEST(TerminalColumns, AreNoneWhereThereIsNoTerminal) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(terminal_columns(fds[1]), 0);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace hs
