// The lines kept for standard error until the end of a full-screen run.
#include "platform/terminal/exit_notes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace hs {
namespace {

// What print writes, read back from a file.
std::string printed(ExitNotes& notes) {
    FILE* file = std::tmpfile();
    if (!file) return "(no file)";
    notes.print(fileno(file));
    std::string text;
    char piece[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fileno(file), piece, sizeof piece, at);
        if (n <= 0) break;
        text.append(piece, static_cast<size_t>(n));
        at += n;
    }
    std::fclose(file);
    return text;
}

// Many more lines than the buffer holds, long ones among them (a version
// kept in a place with a long path), come out whole and in order.
TEST(ExitNotes, EveryLineComesOutWholeAndInOrderHoweverManyAndLong) {
    std::vector<std::string> lines;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string path(i % 3 == 0 ? 5000 : 40, static_cast<char>('a' + i % 26));
        lines.push_back("line " + std::to_string(i) + " kept in /" + path + "\x1b]0;x\x07");
        expected += "line " + std::to_string(i) + " kept in /" + path + "\\x1b]0;x\\x07\n";
    }
    ExitNotes notes;
    for (const std::string& line : lines) notes.keep(line.c_str());
    // Line by line, so that a failure shows where the lines differ.
    EXPECT_EQ(printed(notes), expected);
    EXPECT_EQ(printed(notes), "") << "printed lines are forgotten";
    notes.keep("after");
    EXPECT_EQ(printed(notes), "after\n");
}

}  // namespace
}  // namespace hs
