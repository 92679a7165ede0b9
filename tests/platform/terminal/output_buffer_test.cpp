// The answer's buffer: curses' bytes (written to the memory file's
// descriptor, as ncurses writes them) and the backend's own go out in the
// order they were made, in one piece when they fit, in order when not.
#include "platform/terminal/output_buffer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace hs {
namespace {

class OutputBufferTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(out_.open()); }

    // What curses does: a write straight to the descriptor of its output.
    void curses_writes(const std::string& bytes) {
        ASSERT_EQ(write(fileno(out_.curses_file()), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void add(const std::string& bytes) { out_.add(bytes.data(), bytes.size()); }
    std::string all_sent() const {
        std::string all;
        for (const std::string& piece : pieces_) all += piece;
        return all;
    }

    std::vector<std::string> pieces_;
    OutputBuffer out_{[](void* owner, const char* bytes, size_t len) {
                          static_cast<std::vector<std::string>*>(owner)->emplace_back(bytes, len);
                      },
                      &pieces_};
};

TEST_F(OutputBufferTest, CursesBytesAndTheBackendsLeaveInOnePieceInTheOrderMade) {
    curses_writes("\x1b[?1049h");  // curses takes the screen up
    add("\x1b[?2004h");            // the backend's mode after it
    curses_writes("frame");
    add("\x1b[c");
    EXPECT_TRUE(pieces_.empty()) << "nothing goes out before send";
    out_.send();
    ASSERT_EQ(pieces_.size(), 1u);
    EXPECT_EQ(pieces_[0], "\x1b[?1049h\x1b[?2004hframe\x1b[c");

    // The memory file starts again from its beginning: the next answer
    // holds only its own bytes, and an empty one sends nothing.
    curses_writes("next");
    out_.send();
    out_.send();
    ASSERT_EQ(pieces_.size(), 2u);
    EXPECT_EQ(pieces_[1], "next");
}

TEST_F(OutputBufferTest, AnAnswerLargerThanTheBufferGoesOutInOrderWithNothingLost) {
    std::string expected;
    for (int round = 0; round < 6; ++round) {
        const std::string ours(25000, static_cast<char>('a' + round));
        const std::string theirs(15000, static_cast<char>('A' + round));
        add(ours);
        curses_writes(theirs);
        expected += ours + theirs;
    }
    out_.send();
    EXPECT_GT(pieces_.size(), 1u);
    EXPECT_EQ(all_sent(), expected);
}

TEST_F(OutputBufferTest, DroppingThrowsAwayOnlyWhatWasNotSent) {
    add("kept ");
    out_.take_curses_output();
    curses_writes("endwin's bytes");
    out_.drop_curses_output();  // what curses wrote since it was taken in
    curses_writes("frame");
    out_.send();
    add("unsent");
    curses_writes(" and curses'");
    out_.drop();
    out_.send();
    ASSERT_EQ(pieces_.size(), 1u);
    EXPECT_EQ(pieces_[0], "kept frame");
}

// Under a file size limit a screenful would not fit in the memory file:
// curses writes to the terminal itself, and the backend's bytes go at once.
// The limit is set in a child of its own; its exit status says what it saw.
[[noreturn]] void pieces_under_a_file_size_limit() {
    const struct rlimit small = {64 * 1024, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(2);
    std::vector<std::string> pieces;
    OutputBuffer out(
        [](void* owner, const char* bytes, size_t len) {
            static_cast<std::vector<std::string>*>(owner)->emplace_back(bytes, len);
        },
        &pieces);
    if (!out.open() || out.holds_curses_output() || out.curses_file() != stdout) std::_Exit(3);
    out.add("one", 3);
    out.add("two", 3);
    std::_Exit(pieces == std::vector<std::string>{"one", "two"} ? 0 : 4);
}

TEST(OutputBufferDeathTest, UnderASmallFileSizeLimitEveryPieceGoesAtOnce) {
    EXPECT_EXIT(pieces_under_a_file_size_limit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hs
