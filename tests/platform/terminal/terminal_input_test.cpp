// The terminal's input over a pipe: the test writes what a terminal would
// send, in one go or in pieces, and reads the keystrokes back.
#include "platform/terminal/terminal_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hs {
namespace {

using Pair = std::pair<int, int>;  // (character, scan code), printed readably

// Stands where the backend stands: counts what the input asks of it.
class FakeOwner : public TerminalInput::Owner {
  public:
    explicit FakeOwner(int wake_fd) : wake_fd_(wake_fd) {}
    void answer_signals() override {
        ++signals;
        char bytes[16];
        while (read(wake_fd_, bytes, sizeof bytes) > 0) {
        }
    }
    void keyboard_protocol_answered() override { ++protocol_answers; }
    int rows_showing_console() override { return rows; }

    int signals = 0;
    int protocol_answers = 0;
    int rows = 25;

  private:
    int wake_fd_;
};

// A pipe for the terminal's bytes and one for the signals' wake-ups, and
// the input reading the first.
class TerminalInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(terminal_), 0);
        ASSERT_EQ(pipe2(wake_, O_NONBLOCK), 0);
        owner_ = std::make_unique<FakeOwner>(wake_[0]);
        input_ = std::make_unique<TerminalInput>(*owner_);
    }
    void TearDown() override {
        if (writer_.joinable()) writer_.join();
        for (int fd : {terminal_[0], terminal_[1], wake_[0], wake_[1]})
            if (fd >= 0) close(fd);
    }

    // The waits for a report's rest and a paste's are long, so that a
    // piece sent late under load still joins its report or paste.
    void start(int escape_delay_ms, bool mouse = false) {
        input_->start({.fd = terminal_[0],
                       .wake_fd = wake_[0],
                       .escape_delay_ms = escape_delay_ms,
                       .report_wait_ms = 10000,
                       .paste_silence_ms = 10000,
                       .mouse = mouse});
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(terminal_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Sends each piece once the input has read everything before it, so
    // that each piece comes in a read of its own, while the input waits for
    // the rest.
    void send_in_pieces(std::vector<std::string> pieces) {
        writer_ = std::thread([this, pieces] {
            for (const std::string& piece : pieces) {
                for (int unread = 1; unread > 0;) {
                    if (ioctl(terminal_[0], FIONREAD, &unread) != 0) return;
                    if (unread > 0) usleep(1000);
                }
                if (write(terminal_[1], piece.data(), piece.size()) < 0) return;
            }
        });
    }
    void close_terminal_side() {
        close(terminal_[1]);
        terminal_[1] = -1;
    }

    // The next keystroke, or (-1, -1) when the input says the terminal is gone.
    Pair next(const KeyWait& wait = {}) {
        Keystroke k;
        if (!input_->next_key(wait, k)) return {-1, -1};
        return {k.ch, k.scan};
    }
    std::vector<Pair> next_keys(int count, const KeyWait& wait = {}) {
        std::vector<Pair> keys;
        for (int i = 0; i < count; ++i) keys.push_back(next(wait));
        return keys;
    }

    int terminal_[2] = {-1, -1};
    int wake_[2] = {-1, -1};
    std::unique_ptr<FakeOwner> owner_;
    std::unique_ptr<TerminalInput> input_;
    std::thread writer_;
};

constexpr Pair kEsc = {27, 0}, kUp = {0, 72}, kCtrlLeft = {0, 115}, kAltX = {0, 45},
               kPaste = {255, 0}, kGone = {-1, -1};

// An Esc alone is the Esc key once the delay has passed without more; an
// Esc with a key right behind it is Alt with that key.
TEST_F(TerminalInputTest, AnEscAloneIsTheEscKeyOnceTheDelayHasPassed) {
    start(20);
    send("\x1b");
    EXPECT_EQ(next(), kEsc);
    send("x");
    EXPECT_EQ(next(), Pair('x', 0));
    send("\x1bx");
    EXPECT_EQ(next(), kAltX);
}

// The rest of a sequence that comes within the delay joins it, however it
// is cut.
TEST_F(TerminalInputTest, ASequenceThatComesInPiecesIsOneKey) {
    start(5000);
    send_in_pieces({"\x1b", "[", "A", "\x1b[1;", "5D", "q"});
    EXPECT_EQ(next_keys(3), (std::vector<Pair>{kUp, kCtrlLeft, {'q', 0}}));
}

// A paste is typed into a text field without its line ends; anywhere else
// it is one key. Its end may come after a pause longer than the Esc delay.
TEST_F(TerminalInputTest, APasteIsTypedIntoAFieldAndIsOneKeyElsewhere) {
    start(20);
    const KeyWait field{KeyWait::kTextField};
    send("\x1b[200~ab\r\nc\x1b[201~z");
    EXPECT_EQ(next_keys(4, field), (std::vector<Pair>{{'a', 0}, {'b', 0}, {'c', 0}, {'z', 0}}));
    send("\x1b[200~ab\x1b[201~z");
    EXPECT_EQ(next_keys(2), (std::vector<Pair>{kPaste, {'z', 0}}));
    send_in_pieces({"\x1b[200~d", "e\x1b[2", "01~y"});
    EXPECT_EQ(next_keys(3, field), (std::vector<Pair>{{'d', 0}, {'e', 0}, {'y', 0}}));
}

// A report of the terminal's own is waited for beyond the Esc delay, so that
// one that arrives in pieces is still a report and never a run of keys: a
// mouse report gives the keys of its click target, the keyboard protocol's
// answer is told to the owner once.
TEST_F(TerminalInputTest, AReportThatArrivesInPiecesIsStillAReport) {
    start(1, /*mouse=*/true);
    ClickTargets targets;
    targets.add(MouseEvent::kClick, 3, 5, 3, 5, plain_key('k'));
    const KeyWait main_screen{KeyWait::kMainScreen, &targets};
    send_in_pieces({"\x1b[<0;5", ";3M", "\x1b[?1", "u", "\x1b[?1u", "q"});
    EXPECT_EQ(next_keys(2, main_screen), (std::vector<Pair>{{'k', 0}, {'q', 0}}));
    EXPECT_EQ(owner_->protocol_answers, 1);
}

// Where the mouse lands follows the terminal's rows; at another read, and
// with the mouse off, a report gives nothing.
TEST_F(TerminalInputTest, MouseReportsLandWhereTheTerminalShowsTheConsole) {
    ClickTargets targets;
    targets.add(MouseEvent::kClick, 3, 5, 3, 5, plain_key('k'));
    const KeyWait main_screen{KeyWait::kMainScreen, &targets};
    start(20, /*mouse=*/true);
    owner_->rows = 24;  // console row 2 is left out: terminal row 2 shows row 3
    send("\x1b[<0;5;2M\x1b[<0;5;3Mq");
    EXPECT_EQ(next_keys(2, main_screen), (std::vector<Pair>{{'k', 0}, {'q', 0}}));
    send("\x1b[<0;5;2Mr");
    EXPECT_EQ(next(), Pair('r', 0));
    start(20, /*mouse=*/false);
    send("\x1b[<0;5;3Ms");
    EXPECT_EQ(next(main_screen), Pair('s', 0));
}

// One notch of the wheel turns one page, however many reports the terminal
// sends for it: Alacritty 0.11 sends two in one write. Reports that come in
// later writes are notches of their own, however soon; so are reports of
// the other way, and reports with anything else between them.
TEST_F(TerminalInputTest, OneNotchOfTheWheelIsOneEventHoweverOftenItIsReported) {
    ClickTargets targets;
    targets.add(MouseEvent::kWheelDown, 1, 1, 25, 80, plain_key('d'));
    targets.add(MouseEvent::kWheelUp, 1, 1, 25, 80, plain_key('u'));
    const KeyWait main_screen{KeyWait::kMainScreen, &targets};
    const std::string down = "\x1b[<65;23;8M", up = "\x1b[<64;23;8M";
    const struct {
        const char* what;
        std::vector<std::string> writes;  // each once the one before is read
        std::string keys;
    } cases[] = {
        {"Alacritty's two reports of one notch", {down + down}, "d"},
        {"three in one write", {up + up + up}, "u"},
        {"a notch in each of two writes", {down, down}, "dd"},
        {"each of two notches reported twice", {down + down, down + down}, "dd"},
        {"down and up in one write", {down + up + down}, "dud"},
        {"a key between them", {down + "k" + down}, "dkd"},
        {"a click between them", {up + "\x1b[<0;1;1M" + up}, "uu"},
    };
    start(20, /*mouse=*/true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> pieces = c.writes;
        pieces.push_back("q");
        send_in_pieces(pieces);
        std::string keys;
        for (Pair k = next(main_screen); k != Pair('q', 0); k = next(main_screen))
            keys += static_cast<char>(k.first);
        writer_.join();
        EXPECT_EQ(keys, c.keys);
    }
}

// A signal's wake-up is answered while the input waits, and the wait goes on.
TEST_F(TerminalInputTest, ASignalIsAnsweredWhileTheInputWaits) {
    start(20);
    ASSERT_EQ(write(wake_[1], "s", 1), 1);
    send_in_pieces({"x"});
    EXPECT_EQ(next(), Pair('x', 0));
    EXPECT_EQ(owner_->signals, 1);
}

// The end of the terminal's input, even in the middle of a sequence, and a
// closed descriptor: the terminal is gone, and stays so.
TEST_F(TerminalInputTest, TheEndOfInputOrAClosedDescriptorIsTheTerminalGone) {
    start(5000);
    send("a\x1b[");
    close_terminal_side();
    EXPECT_EQ(next_keys(3), (std::vector<Pair>{{'a', 0}, kGone, kGone}));

    TearDown();
    SetUp();
    start(20);
    close(terminal_[0]);  // poll reports the descriptor as invalid, at once
    terminal_[0] = -1;
    EXPECT_EQ(next(), kGone);
}

}  // namespace
}  // namespace hs
