// The answer's buffer: curses' bytes (written to the descriptor of its
// file, as ncurses writes them, and caught on their way) and the backend's
// own go out in the order they were made, in one piece when they fit, in
// order when not.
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
    const size_t kept = out_.gathered();
    curses_writes("endwin's bytes");
    out_.cut_back(kept);  // what curses wrote since
    curses_writes("frame");
    out_.send();
    add("unsent");
    curses_writes(" and curses'");
    out_.drop();
    out_.send();
    ASSERT_EQ(pieces_.size(), 1u);
    EXPECT_EQ(pieces_[0], "kept frame");
}

// Only curses' descriptor is caught: every other write reaches the system
// as it was, and once the buffer is closed curses' descriptor is no longer
// caught either.
TEST_F(OutputBufferTest, WritesToOtherDescriptorsGoToTheSystem) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    ASSERT_EQ(write(pipe_fds[1], "through", 7), 7);
    char got[16] = {};
    ASSERT_EQ(read(pipe_fds[0], got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    out_.send();
    EXPECT_TRUE(pieces_.empty());

    const int fd = fileno(out_.curses_file());
    out_.close();
    ASSERT_EQ(dup2(pipe_fds[1], fd), fd);  // the number, now the pipe's
    ASSERT_EQ(write(fd, "after", 5), 5);
    ASSERT_EQ(read(pipe_fds[0], got, sizeof got), 5);
    close(fd);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

// A file size limit, however small, changes nothing: curses' bytes never
// reach a file. The limit is set in a child of its own; its exit status
// says what it saw.
[[noreturn]] void pieces_under_a_file_size_limit() {
    const struct rlimit small = {1, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(2);
    std::vector<std::string> pieces;
    OutputBuffer out(
        [](void* owner, const char* bytes, size_t len) {
            static_cast<std::vector<std::string>*>(owner)->emplace_back(bytes, len);
        },
        &pieces);
    if (!out.open()) std::_Exit(3);
    const std::string screenful(4000, 'x');
    if (write(fileno(out.curses_file()), screenful.data(), screenful.size()) != 4000) std::_Exit(4);
    out.add("two", 3);
    out.send();
    std::_Exit(pieces == std::vector<std::string>{screenful + "two"} ? 0 : 5);
}

TEST(OutputBufferDeathTest, UnderASmallFileSizeLimitAnAnswerStillLeavesInOnePiece) {
    EXPECT_EXIT(pieces_under_a_file_size_limit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hs
