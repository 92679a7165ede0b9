// The terminal backend on a pseudo-terminal: each case runs the backend in a
// child process whose terminal is a new pty, feeds it bytes as a terminal
// would, and reads back what it sends to the terminal and what it reports
// on a pipe of its own.
#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/console.h"
#include "platform/pc/key_wait.h"
#include "support/files.h"
#include "support/pty_terminal.h"
#include "support/screen_form.h"

namespace hs {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;
using test::in_order;
using Clock = std::chrono::steady_clock;

// The child's side: a line at a time on the report pipe, and a pipe on
// which the parent says when to go on.
struct Child {
    int report_fd;
    int go_fd;
    void report(const std::string& line) const {
        const std::string text = line + "\n";
        if (write(report_fd, text.data(), text.size()) < 0) _exit(90);
    }
    void wait_for_go() const {
        char c;
        if (read(go_fd, &c, 1) != 1) _exit(91);
    }
};

// A child process on a new pty of the given size, running body, with the
// test as a terminal that answers nothing.
class PtyChild {
  public:
    PtyChild(int rows, int cols, const Env& env, const std::function<void(const Child&)>& body)
        : pipes_(),
          terminal_(
              [&] {
                  close(pipes_.report[0]);
                  close(pipes_.go[1]);
                  for (const auto& [name, value] : env) {
                      if (value == "(unset)")
                          unsetenv(name.c_str());
                      else
                          setenv(name.c_str(), value.c_str(), 1);
                  }
                  std::setlocale(LC_ALL, "");
                  body(Child{pipes_.report[1], pipes_.go[0]});
              },
              quiet_terminal(rows, cols)) {
        close(pipes_.report[1]);
        close(pipes_.go[0]);
        pipes_.report[1] = pipes_.go[0] = -1;
        terminal_.also_read(pipes_.report[0], &reports_);
    }

    bool started() const { return terminal_.started(); }
    pid_t pid() const { return terminal_.pid(); }
    const std::string& output() const { return terminal_.output(); }

    void send(const std::string& bytes) { terminal_.send(bytes); }
    void go() {
        if (write(pipes_.go[1], "g", 1) != 1) ADD_FAILURE() << "write to the child";
    }
    void resize(int rows, int cols) { terminal_.resize(rows, cols); }
    struct termios modes() const {
        return terminal_.modes();
    }

    // The next line the child reports, reading its terminal output meanwhile.
    std::string next_report(int timeout_ms = 10000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const size_t nl = reports_.find('\n');
            if (nl != std::string::npos) {
                std::string line = reports_.substr(0, nl);
                reports_.erase(0, nl + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || !terminal_.pump(static_cast<int>(left))) return "(no report)";
        }
    }

    // Reads the terminal output until it holds text at or after from.
    bool output_until(const std::string& text, size_t from = 0, int timeout_ms = 10000) {
        return terminal_.output_until(text, from, timeout_ms);
    }
    // Reads the terminal output until none has come for quiet_ms.
    void settle(int quiet_ms = 150) { terminal_.settle(quiet_ms); }
    // Reads everything to the end and gives the child's wait status, or -1
    // when it has not ended in time (it is then killed).
    int wait_exit(int timeout_ms = 10000) { return terminal_.wait_exit(timeout_ms); }

  private:
    struct Pipes {
        int report[2] = {-1, -1};
        int go[2] = {-1, -1};
        Pipes() {
            if (pipe(report) != 0 || pipe(go) != 0) ADD_FAILURE() << "no pipes";
        }
        ~Pipes() {
            for (int fd : {report[0], report[1], go[0], go[1]})
                if (fd >= 0) close(fd);
        }
    };
    static test::PtyTerminalOptions quiet_terminal(int rows, int cols) {
        test::PtyTerminalOptions options;
        options.rows = rows;
        options.cols = cols;
        options.answers_attributes = false;
        return options;
    }

    Pipes pipes_;
    test::PtyTerminal terminal_;
    std::string reports_;
};

const Env kXterm = {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}, {"ESCDELAY", "(unset)"}};

Env with(Env env, const std::string& name, const std::string& value) {
    for (auto& [n, v] : env)
        if (n == name) return v = value, env;
    env.emplace_back(name, value);
    return env;
}

// xterm's alternate screen on and off, and the cursor shown and hidden.
constexpr const char* kEnterAlternate = "\x1b[?1049h";
constexpr const char* kLeaveAlternate = "\x1b[?1049l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kHideCursor = "\x1b[?25l";

// Opens a backend in the child, reporting "open" or why it failed.
std::unique_ptr<TerminalBackend> open_backend(const Child& child) {
    auto backend = std::make_unique<TerminalBackend>(read_platform_settings());
    char error[256] = "";
    if (!backend->open(error, sizeof error)) {
        child.report(std::string("failed: ") + error);
        _exit(0);
    }
    child.report("open");
    return backend;
}

void write_at(Console& console, int row, int col, const char* text) {
    console.select_window(row, col, row, 80);
    console.write_text(text);
}

// Draws the model and presents it without waiting for a key.
void present(TerminalBackend& backend, const Console& console) {
    backend.sleep_until(console, backend.clock_ms());
}

// What a terminal would show of the output: the text without the control
// sequences, and what came in the line-drawing set in braces.
std::string visible(const std::string& out) {
    std::string text;
    bool line_drawing = false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\x1b' && i + 1 < out.size()) {
            if (out[i + 1] == '[') {
                i += 2;
                while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7e)) ++i;
            } else if (out[i + 1] == '(' && i + 2 < out.size()) {
                line_drawing = out[i + 2] == '0';
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (line_drawing)
            text += std::string("{") + out[i] + "}";
        else
            text += out[i];
    }
    return text;
}

std::string key_text(Keystroke k) {
    return std::to_string(k.ch) + " " + std::to_string(k.scan);
}

// ---------------------------------------------------------------------------

TEST(TerminalBackend, OpenRefusesWithOneLineAndLeavesTheTerminalAlone) {
    const struct {
        const char* what;
        Env env;
        int redirect_fd;  // made /dev/null before open, or -1
        std::string error;
    } cases[] = {
        {"stdin", kXterm, 0, "hopscotter: standard input is not a terminal"},
        {"stdout", kXterm, 1, "hopscotter: standard output is not a terminal"},
        {"unknown", with(kXterm, "TERM", "no-such-terminal"), -1,
         "hopscotter: unknown terminal type 'no-such-terminal'"},
        {"unset", with(kXterm, "TERM", "(unset)"), -1, "hopscotter: TERM is not set"},
        {"dumb", with(kXterm, "TERM", "dumb"), -1,
         "hopscotter: terminal type 'dumb' cannot place the cursor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(25, 80, c.env, [&](const Child& me) {
            if (c.redirect_fd >= 0) dup2(open("/dev/null", O_RDWR), c.redirect_fd);
            TerminalBackend backend(read_platform_settings());
            char error[256] = "";
            me.report(backend.open(error, sizeof error) ? "opened" : error);
        });
        ASSERT_TRUE(child.started());
        const struct termios before = child.modes();
        EXPECT_EQ(child.next_report(), c.error);
        EXPECT_EQ(child.wait_exit(), 0);
        EXPECT_EQ(child.output(), "");
        const struct termios after = child.modes();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
    }
}

// Reports every key the program reads, with the console on the screen,
// until 'q' ends it.
[[noreturn]] void report_keys_until_q(const Child& me, TerminalBackend& backend,
                                      const Console& console) {
    for (;;) {
        const Keystroke k = backend.wait_keystroke(console, {});
        me.report(key_text(k));
        if (k == plain_key('q')) backend.end(0);
    }
}

// A child that reports every key it reads until 'q'.
void report_keys(const Child& me) {
    auto backend = open_backend(me);
    report_keys_until_q(me, *backend, Console{});
}

// The bytes the terminal sends reach the program as keys: the terminal is
// raw (no signal keys, no flow control, no line-end translation), and
// sequences, lone Escs and Alt combinations are told apart.
TEST(TerminalBackend, BytesFromTheTerminalBecomeKeys) {
    PtyChild child(25, 80, kXterm, report_keys);
    ASSERT_EQ(child.next_report(), "open");
    const struct {
        std::string bytes;
        std::string key;
    } cases[] = {
        {"a", "97 0"},      {"\r", "13 0"},     {"\x7f", "8 0"},       {"\x03", "3 0"},
        {"\x1a", "26 0"},   {"\x1c", "28 0"},   {"\x11", "17 0"},      {"\x13", "19 0"},
        {"\x1b[A", "0 72"}, {"\x1bOA", "0 72"}, {"\x1bOP", "0 59"},    {"\x1b[1;5D", "0 115"},
        {"\x1b", "27 0"},   {"\x1bx", "0 45"},  {"\xc3\xa9", "130 0"}, {"\x1b[6~", "0 81"},
    };
    for (const auto& c : cases) {
        child.send(c.bytes);
        EXPECT_EQ(child.next_report(), c.key) << testing::PrintToString(c.bytes);
    }
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

// With a long ESCDELAY, a sequence that comes in pieces is still one key,
// and a lone Esc is still the Esc key once the delay has passed.
TEST(TerminalBackend, TheEscapeDelayJoinsASequenceThatArrivesInPieces) {
    PtyChild child(25, 80, with(kXterm, "ESCDELAY", "2000"), report_keys);
    ASSERT_EQ(child.next_report(), "open");
    child.send("\x1b");
    usleep(100 * 1000);
    child.send("[B");
    EXPECT_EQ(child.next_report(), "0 80");
    child.send("\x1b");
    EXPECT_EQ(child.next_report(), "27 0");
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
}

// A child that reads one key for each letter of waits (t: a text field's
// read, m: the main screen's read with the targets below, k: any other
// read), reports each, then ends.
std::function<void(const Child&)> read_with_waits(const char* waits) {
    return [waits](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        ClickTargets targets;
        targets.add(MouseEvent::kClick, 10, 1, 10, 80, plain_key('c'));
        targets.add(MouseEvent::kWheelUp, 1, 1, 25, 80, extended_key(71), extended_key(72));
        for (const char* w = waits; *w; ++w) {
            KeyWait wait;
            if (*w == 't') wait.kind = KeyWait::kTextField;
            if (*w == 'm') wait = KeyWait{KeyWait::kMainScreen, &targets};
            me.report(key_text(backend->wait_keystroke(console, wait)));
        }
        backend->end(0);
    };
}

// A bracketed paste is typed into a text field, without its line ends and
// control characters; anywhere else it is one key (255), however it comes.
TEST(TerminalBackend, APasteIsTypedIntoAFieldAndIsOneKeyElsewhere) {
    PtyChild child(25, 80, kXterm, read_with_waits("tttkkk"));
    ASSERT_EQ(child.next_report(), "open");
    child.send("\x1b[200~a\r\n\tb\xc3\xa9\x1b[201~");
    EXPECT_EQ(child.next_report(), "97 0");
    EXPECT_EQ(child.next_report(), "98 0");
    EXPECT_EQ(child.next_report(), "130 0");
    child.send("\x1b[200~xyz\x1b[2");
    usleep(100 * 1000);  // the end in two pieces, further apart than ESCDELAY
    child.send("01~q");
    EXPECT_EQ(child.next_report(), "255 0");
    EXPECT_EQ(child.next_report(), "113 0");
    child.send("\x1b[200~\x1b[201~");  // even an empty one
    EXPECT_EQ(child.next_report(), "255 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

// Mouse reports give the keys of the click targets at the main screen's
// read, and nothing at any other read or where no target is; a release, the
// other buttons and a drag give nothing. The row is the console's (on 24
// rows the terminal leaves out console row 2), and the old form of the
// report, which the Linux console sends, counts as well. With
// HOPSCOTTER_MOUSE=off, reports are not the program's to take.
TEST(TerminalBackend, MouseReportsGiveTheKeysOfTheTargetsOfTheMainScreen) {
    const std::string click10 = "\x1b[<0;5;10M";
    const struct {
        const char* what;
        int rows;
        Env env;
        std::string click;  // a press on console row 10
    } cases[] = {
        {"xterm", 25, kXterm, click10},
        {"24 rows", 24, kXterm, "\x1b[<0;5;9M"},
        {"the old form", 25, with(kXterm, "TERM", "linux"), "\x1b[M %*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(c.rows, 80, c.env, read_with_waits("mmmmkk"));
        ASSERT_EQ(child.next_report(), "open");
        child.send(c.click);
        EXPECT_EQ(child.next_report(), "99 0");
        // Released, the right button, a drag, elsewhere: nothing. The wheel: two keys.
        child.send("\x1b[<0;5;10m\x1b[<2;5;10M\x1b[<32;5;10M\x1b[<0;5;11M\x1b[<64;40;20M");
        EXPECT_EQ(child.next_report(), "0 71");
        EXPECT_EQ(child.next_report(), "0 72");
        child.send("z");
        EXPECT_EQ(child.next_report(), "122 0");
        child.send(c.click + "\x1b[<64;40;20M" + "q");  // at any other read, nothing
        EXPECT_EQ(child.next_report(), "113 0");
        child.send("w");
        EXPECT_EQ(child.next_report(), "119 0") << "nothing is left over";
        EXPECT_EQ(child.wait_exit(), 0);
    }
    PtyChild off(25, 80, with(kXterm, "HOPSCOTTER_MOUSE", "off"), read_with_waits("m"));
    ASSERT_EQ(off.next_report(), "open");
    off.send(click10 + "q");
    EXPECT_EQ(off.next_report(), "113 0");
    EXPECT_EQ(off.wait_exit(), 0);
    EXPECT_EQ(off.output().find("\x1b[?1000h"), std::string::npos);
}

// A key sequence the decoder does not know, named by the terminfo entry.
TEST(TerminalBackend, KeysNamedByTheTerminfoEntryAreKnown) {
    test::TempDir dir;
    test::write_file(dir.file("hs-test.src"),
                     "hs-test|terminal with odd keys,\n"
                     "\tkf1=\\E[901~, kf13=\\E[902~, kdch1=\\E[903~, kLFT5=\\E[904~,\n"
                     "\tuse=xterm-256color,\n");
    const std::string tic = "tic -x -o " + dir.path() + " " + dir.file("hs-test.src");
    ASSERT_EQ(std::system(tic.c_str()), 0);
    Env env = with(with(kXterm, "TERM", "hs-test"), "TERMINFO", dir.path());
    PtyChild child(25, 80, env, report_keys);
    ASSERT_EQ(child.next_report(), "open");
    const struct {
        const char* bytes;
        const char* key;
    } cases[] = {{"\x1b[901~", "0 59"},
                 {"\x1b[902~", "0 84"},
                 {"\x1b[903~", "0 83"},
                 {"\x1b[904~", "0 115"}};
    for (const auto& c : cases) {
        child.send(c.bytes);
        EXPECT_EQ(child.next_report(), c.key) << c.bytes + 1;
    }
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
}

TEST(TerminalBackend, KeysTypedWhileTheProgramPausesStayQueued) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        me.report("pausing");
        backend->sleep_until(console, backend->clock_ms() + 500);
        me.report("awake");
        for (int i = 0; i < 4; ++i) me.report(key_text(backend->wait_keystroke(console, {})));
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_EQ(child.next_report(), "pausing");
    child.send("xy\x1b[Az");
    EXPECT_EQ(child.next_report(), "awake");
    EXPECT_EQ(child.next_report(), "120 0");
    EXPECT_EQ(child.next_report(), "121 0");
    EXPECT_EQ(child.next_report(), "0 72");
    EXPECT_EQ(child.next_report(), "122 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

// After the first full picture, a present sends only the cells that
// changed, and nothing at all when nothing did; after a repaint is asked
// for (something outside wrote over the screen) the whole picture again.
TEST(TerminalBackend, OnlyWhatChangedIsSentUntilARepaintIsAskedFor) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        console.hide_cursor();
        write_at(console, 3, 1, "HELLO WORLD");
        write_at(console, 20, 30, "THE LAST LINE BUT FIVE");
        present(*backend, console);
        me.report("first");
        me.wait_for_go();
        write_at(console, 3, 5, "P");
        present(*backend, console);
        me.report("second");
        me.wait_for_go();
        present(*backend, console);
        me.report("third");
        me.wait_for_go();
        backend->repaint_terminal();
        present(*backend, console);
        me.report("fourth");
        me.wait_for_go();
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_EQ(child.next_report(), "first");
    child.settle();
    EXPECT_NE(child.output().find("HELLO WORLD"), std::string::npos);
    size_t mark = child.output().size();
    child.go();
    ASSERT_EQ(child.next_report(), "second");
    child.settle();
    const std::string change = child.output().substr(mark);
    EXPECT_NE(change.find('P'), std::string::npos) << testing::PrintToString(change);
    EXPECT_EQ(change.find("HELL"), std::string::npos) << testing::PrintToString(change);
    EXPECT_EQ(change.find("LAST"), std::string::npos) << testing::PrintToString(change);
    EXPECT_LT(change.size(), 64u) << testing::PrintToString(change);
    mark = child.output().size();
    child.go();
    ASSERT_EQ(child.next_report(), "third");
    child.settle();
    EXPECT_EQ(child.output().substr(mark), "");
    mark = child.output().size();
    child.go();
    ASSERT_EQ(child.next_report(), "fourth");
    child.settle();
    const std::string whole = child.output().substr(mark);
    EXPECT_NE(whole.find("HELLP WORLD"), std::string::npos) << testing::PrintToString(whole);
    EXPECT_NE(whole.find("THE LAST LINE BUT FIVE"), std::string::npos);
    child.go();
    EXPECT_EQ(child.wait_exit(), 0);
}

// Control bytes, the byte that is an 8-bit CSI and the rest of code page
// 437 show as glyphs; none of them reaches the terminal as it is.
TEST(TerminalBackend, DataBytesShowAsGlyphsAndNeverAsThemselves) {
    const char data[] = {'[',
                         7,
                         14,
                         15,
                         27,
                         127,
                         static_cast<char>(155),
                         static_cast<char>(196),
                         static_cast<char>(130),
                         ']',
                         0};
    auto body = [&](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        write_at(console, 1, 1, data);
        present(*backend, console);
        me.report("shown");
        backend->wait_keystroke(console, {});
        backend->end(0);
    };
    {
        SCOPED_TRACE("UTF-8");
        PtyChild child(25, 80, kXterm, body);
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_EQ(child.next_report(), "shown");
        child.settle();
        const std::string& out = child.output();
        EXPECT_NE(out.find("[\xE2\x80\xA2\xE2\x99\xAB\xE2\x98\xBC\xE2\x86\x90\xE2\x8C\x82\xC2\xA2"
                           "\xE2\x94\x80\xC3\xA9]"),
                  std::string::npos)
            << testing::PrintToString(out);
        for (const char raw : {'\x07', '\x0e', '\x0f', '\x7f', '\x9b'})
            EXPECT_EQ(out.find(raw), std::string::npos) << int(raw);
        child.send("x");
        EXPECT_EQ(child.wait_exit(), 0);
    }
    {
        SCOPED_TRACE("C locale");
        PtyChild child(25, 80, with(kXterm, "LC_ALL", "C"), body);
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_EQ(child.next_report(), "shown");
        child.settle();
        const std::string& out = child.output();
        // The bullet and the line come from the line-drawing set, the arrow
        // from curses' stand-in for a terminal without one.
        EXPECT_NE(visible(out).find("[{~}??"
                                    "<??{q}?]"),
                  std::string::npos)
            << testing::PrintToString(out);
        for (const char c : out) EXPECT_LT(static_cast<unsigned char>(c), 128u);
        for (const char raw : {'\x07', '\x0e', '\x0f', '\x7f'})
            EXPECT_EQ(out.find(raw), std::string::npos) << int(raw);
        child.send("x");
        EXPECT_EQ(child.wait_exit(), 0);
    }
}

TEST(TerminalBackend, ColoursFollowTheTerminalsDepth) {
    const struct {
        const char* term;
        std::vector<std::string> expected;
    } cases[] = {
        // yellow (14) on blue (1): bright yellow on blue
        {"xterm-256color", {"\x1b[93m", "\x1b[44m"}},
        // 8 colours: yellow in bold
        {"xterm", {"\x1b[33m", "\x1b[44m", "\x1b[0;1m"}},
        // no colours: bold and reverse
        {"vt100", {"\x1b[0;1;7m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtyChild child(25, 80, with(kXterm, "TERM", c.term), [](const Child& me) {
            auto backend = open_backend(me);
            Console console;
            console.select_background_color(1);
            console.select_text_color(14);
            write_at(console, 5, 5, "COLOURED");
            present(*backend, console);
            me.report("shown");
            backend->wait_keystroke(console, {});
            backend->end(0);
        });
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_EQ(child.next_report(), "shown");
        child.settle();
        const std::string& out = child.output();
        const size_t text = out.find("COLOURED");
        ASSERT_NE(text, std::string::npos);
        for (const std::string& e : c.expected)
            EXPECT_NE(out.rfind(e, text), std::string::npos)
                << testing::PrintToString(e) << " in " << testing::PrintToString(out);
        child.send("x");
        EXPECT_EQ(child.wait_exit(), 0);
    }
}

TEST(TerminalBackend, ATerminalOf24RowsLeavesOutRowTwo) {
    PtyChild child(24, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        write_at(console, 1, 1, "ROW-ONE");
        write_at(console, 2, 1, "ROW-TWO");
        write_at(console, 3, 1, "ROW-THREE");
        write_at(console, 25, 1, "ROW-LAST");
        present(*backend, console);
        me.report("shown");
        backend->wait_keystroke(console, {});
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_EQ(child.next_report(), "shown");
    child.settle();
    const std::string& out = child.output();
    EXPECT_NE(out.find("ROW-ONE"), std::string::npos);
    EXPECT_NE(out.find("ROW-THREE"), std::string::npos);
    EXPECT_NE(out.find("ROW-LAST"), std::string::npos);
    EXPECT_EQ(out.find("ROW-TWO"), std::string::npos);
    child.send("x");
    EXPECT_EQ(child.wait_exit(), 0);
}

// A terminal too small shows the notice; resized while the program waits
// for a key, it shows the screen again at once, and keys go on reaching
// the program whatever the size.
TEST(TerminalBackend, AResizeRepaintsWhileTheProgramWaits) {
    PtyChild child(20, 60, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        write_at(console, 1, 1, "THE SCREEN");
        report_keys_until_q(me, *backend, console);
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_TRUE(child.output_until("HOPSCOTTER needs a terminal of at least 80x24"));
    EXPECT_EQ(child.output().find("THE SCREEN"), std::string::npos);

    child.resize(25, 80);
    EXPECT_TRUE(child.output_until("THE SCREEN"));

    size_t mark = child.output().size();
    child.resize(24, 79);
    EXPECT_TRUE(child.output_until("HOPSCOTTER needs a terminal of at least 80x24", mark));
    child.send("k");
    EXPECT_EQ(child.next_report(), "107 0");

    mark = child.output().size();
    child.resize(30, 100);
    EXPECT_TRUE(child.output_until("THE SCREEN", mark));
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

// end() leaves the alternate screen, shows the cursor, puts the modes back
// as they were found and only then prints the kept lines, each whole
// however long, in their visible form.
TEST(TerminalBackend, EndRestoresTheTerminalThenPrintsTheKeptLines) {
    const std::string long_line = "hopscotter: /d/" + std::string(3000, 'a') +
                                  " had been changed; that version is kept in /r/" +
                                  std::string(3000, 'b') + "\x1b[5m";
    const std::string long_shown = long_line.substr(0, long_line.size() - 4) + "\\x1b[5m";
    PtyChild child(25, 80, kXterm, [&](const Child& me) {
        char go[8];
        if (read(0, go, sizeof go) <= 0) _exit(91);  // the parent has seen the modes
        auto backend = open_backend(me);
        Console console;
        console.hide_cursor();
        write_at(console, 1, 1, "THE SCREEN");
        present(*backend, console);
        backend->note_for_exit("first kept line");
        backend->note_for_exit(long_line.c_str());
        backend->note_for_exit("second kept line");
        backend->end(3);
    });
    const struct termios found = child.modes();
    EXPECT_TRUE(found.c_lflag & ICANON);
    child.send("go\n");
    ASSERT_EQ(child.next_report(), "open");
    const int status = child.wait_exit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string& out = child.output();
    const size_t entered = out.find(kEnterAlternate);
    const size_t shown = out.find("THE SCREEN");
    const size_t left = out.rfind(kLeaveAlternate);
    const size_t notes = out.find("first kept line\r\n" + long_shown + "\r\nsecond kept line\r\n");
    ASSERT_NE(entered, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(notes, std::string::npos) << testing::PrintToString(out);
    EXPECT_LT(entered, shown);
    EXPECT_LT(shown, left);
    EXPECT_LT(left, notes);
    EXPECT_GT(out.rfind(kShowCursor), out.rfind(kHideCursor));
    const struct termios after = child.modes();
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
}

// A hang-up or a termination while the program waits: the terminal is
// restored, then the hook runs (and may keep a line), then the process
// ends of the signal.
TEST(TerminalBackend, HangUpAndTerminationRestoreTheTerminalAndCallTheHook) {
    for (const int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        PtyChild child(25, 80, kXterm, [](const Child& me) {
            auto backend = open_backend(me);
            static const Child* reporter = &me;
            static TerminalBackend* terminal = backend.get();
            backend->set_signal_hook(
                [](void*, int sig) {
                    reporter->report("hook " + std::to_string(sig) +
                                     (terminal->is_open() ? " open" : " closed"));
                    terminal->note_for_exit("the rescue line");
                },
                nullptr);
            Console console;
            write_at(console, 1, 1, "THE SCREEN");
            backend->wait_keystroke(console, {});
            me.report("not ended");
        });
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_TRUE(child.output_until("THE SCREEN"));
        kill(child.pid(), signal);
        EXPECT_EQ(child.next_report(), "hook " + std::to_string(signal) + " closed");
        const int status = child.wait_exit();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        const std::string& out = child.output();
        const size_t left = out.rfind(kLeaveAlternate);
        ASSERT_NE(left, std::string::npos);
        EXPECT_NE(out.find("the rescue line", left), std::string::npos);
        EXPECT_TRUE(child.modes().c_lflag & ICANON);
    }
}

// A command runs on the normal screen in the terminal's own modes; what
// the program writes afterwards follows the command's output there; one
// key is read, and the next present brings the program screen back whole.
TEST(TerminalBackend, ACommandRunsOnTheNormalScreenAndTheScreenComesBack) {
    test::TempDir dir;
    PtyChild child(25, 80, kXterm, [&](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        console.hide_cursor();
        write_at(console, 1, 1, "THE PROGRAM SCREEN");
        present(*backend, console);
        const int status = backend->run_command(
            console, "stty -a > modes.txt; printf 'command output '; exit 3", dir.path().c_str());
        me.report("status " + std::to_string(status));
        for (const char c : std::string("<< PRESS \xC4 KEY >>")) console.write_char(c);
        me.report("prompted");
        me.report(key_text(backend->wait_keystroke(console, {})));
        console.write_char('!');  // no longer echoed on the normal screen
        present(*backend, console);
        me.report("back");
        backend->wait_keystroke(console, {});
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    EXPECT_EQ(child.next_report(), "status 3");
    EXPECT_EQ(child.next_report(), "prompted");
    ASSERT_TRUE(child.output_until("KEY >>"));
    child.send("\x1b[A");  // a whole sequence is the one key
    EXPECT_EQ(child.next_report(), "0 72");
    EXPECT_EQ(child.next_report(), "back");
    child.settle();

    const std::string& out = child.output();
    const size_t screen = out.find("THE PROGRAM SCREEN");
    const size_t left = out.find(kLeaveAlternate);
    const size_t output = out.find("command output ");
    const size_t prompt = out.find("<< PRESS \xE2\x94\x80 KEY >>", output);
    const size_t back = out.find(kEnterAlternate, left);
    const size_t again = out.find("THE PROGRAM SCREEN", back);
    ASSERT_NE(screen, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(output, std::string::npos) << testing::PrintToString(out);
    ASSERT_NE(prompt, std::string::npos) << testing::PrintToString(out);
    ASSERT_NE(back, std::string::npos);
    ASSERT_NE(again, std::string::npos) << testing::PrintToString(out.substr(back));
    EXPECT_LT(screen, left);
    EXPECT_LT(left, output);
    EXPECT_LT(prompt, back);
    EXPECT_EQ(out.find('!', output), out.find('!', back)) << "the '!' only in the program screen";
    // The cursor shows during the command.
    EXPECT_NE(out.substr(0, output).rfind(kShowCursor), std::string::npos);

    std::istringstream words(test::read_file(dir.file("modes.txt")));
    std::set<std::string> modes;
    for (std::string word; words >> word;) modes.insert(word);
    for (const char* mode : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"})
        EXPECT_TRUE(modes.count(mode)) << mode;

    child.send("x");
    EXPECT_EQ(child.wait_exit(), 0);
}

// What the program turns off when it takes the terminal back from a command
// and again at the end: an alternate screen, mouse reporting, bracketed
// paste, application cursor keys and keypad, autowrap off, colours.
const std::string kLeftoversOff =
    "\x1b[?47l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l\x1b[?1l\x1b>\x1b[?7h\x1b[m";

// A child that shows a screen, runs a command, prompts, takes one key,
// shows the screen again and ends at the next key.
void run_one_command(const Child& me) {
    auto backend = open_backend(me);
    Console console;
    console.hide_cursor();
    write_at(console, 1, 1, "THE PROGRAM SCREEN");
    present(*backend, console);
    backend->run_command(console, "printf COMMAND-RAN", "/");
    for (const char c : std::string("<<PROMPT>>")) console.write_char(c);
    me.report("prompted");
    backend->wait_keystroke(console, {});
    write_at(console, 1, 1, "THE PROGRAM SCREEN AGAIN");
    present(*backend, console);
    me.report("back");
    backend->wait_keystroke(console, {});
    backend->end(0);
}

// Everything run_one_command sends on a terminal of this type, with a key
// for each of its two reads.
std::string one_command_output(const char* term) {
    PtyChild child(25, 80, with(kXterm, "TERM", term), run_one_command);
    EXPECT_EQ(child.next_report(), "open");
    EXPECT_EQ(child.next_report(), "prompted");
    child.send("x");
    EXPECT_EQ(child.next_report(), "back");
    child.send("x");
    EXPECT_EQ(child.wait_exit(), 0);
    return child.output();
}

// The program's own modes (keypad mode, and xterm's "meta sends Escape"
// where the terminal's description has xterm's meta mode) go on once its
// screen is up, off before a command leaves that screen, on again once the
// screen is back after it, and off at the end. What a command may have left
// on goes off as soon as it has ended, before the return prompt, and again
// at the end.
TEST(TerminalBackend, TheProgramsModesAroundACommandAndAtTheEnd) {
    const std::string meta_on = "\x1b[?1036s\x1b[?1036h";
    const std::string meta_off = "\x1b[?1036l\x1b[?1036r";
    // Bracketed paste everywhere; the mouse where the description has mouse
    // reports (not vt100).
    const std::string paste_on = "\x1b[?2004h", paste_off = "\x1b[?2004l";
    const std::string mouse_on = "\x1b[?1000h\x1b[?1006h", mouse_off = "\x1b[?1006l\x1b[?1000l";
    const std::string both_on = paste_on + mouse_on, both_off = mouse_off + paste_off;
    const struct {
        const char* term;
        std::string on;   // the program's modes on
        std::string off;  // and off
    } cases[] = {
        {"xterm-256color", "\x1b[?1h\x1b=" + meta_on + both_on,
         both_off + meta_off + "\x1b[?1l\x1b>"},
        {"xterm", "\x1b[?1h\x1b=" + meta_on + both_on, both_off + meta_off + "\x1b[?1l\x1b>"},
        {"alacritty", "\x1b[?1h\x1b=" + meta_on + both_on, both_off + meta_off + "\x1b[?1l\x1b>"},
        {"xterm-kitty", "\x1b[?1h" + both_on, both_off + "\x1b[?1l"},
        {"tmux-256color", "\x1b[?1h\x1b=" + both_on, both_off + "\x1b[?1l\x1b>"},
        {"rxvt-unicode-256color", "\x1b=" + both_on, both_off + "\x1b>"},
        {"vt100", "\x1b[?1h\x1b=" + paste_on, paste_off + "\x1b[?1l\x1b>"},
        {"linux", both_on, both_off},  // no keypad mode in its description
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        if (std::system((std::string("infocmp ") + c.term + " >/dev/null 2>&1").c_str()) != 0)
            continue;  // no description of it on this machine
        const std::string out = one_command_output(c.term);
        // The prompt after the command takes a paste as one key.
        EXPECT_TRUE(in_order(
            out, {"THE PROGRAM SCREEN", c.on, c.off, "COMMAND-RAN", kLeftoversOff + paste_on,
                  "<<PROMPT>>", "THE PROGRAM SCREEN AGAIN", c.on, c.off, kLeftoversOff}));
        EXPECT_EQ(out.find("1036") != std::string::npos, c.on.find("1036") != std::string::npos);
        // No terminal here answers the keyboard protocol's query.
        EXPECT_EQ(out.find("\x1b[>1u"), std::string::npos);
        EXPECT_EQ(out.find("\x1b[<u"), std::string::npos);
    }
}

// A command's output starts in the top-left corner of the cleared normal
// screen. With an alternate screen, what the normal screen showed first
// goes up into the scroll-back: line feeds, one fewer than the screen has
// rows, from where the cursor came back. Without one (vt100), the normal
// screen shows the program's own screen, which is simply cleared; but then
// the command's screen goes up into the scroll-back before the program's
// screen comes back over it.
TEST(TerminalBackend, ACommandStartsOnACleanScreenAndItsOutputStaysInTheScrollBack) {
    const std::string feeds(24, '\n');
    const std::string clear = "\x1b[H\x1b[J";
    {
        SCOPED_TRACE("xterm-256color");
        const std::string out = one_command_output("xterm-256color");
        const size_t left = out.find(kLeaveAlternate);
        const size_t ran = out.find("COMMAND-RAN");
        ASSERT_NE(left, std::string::npos);
        ASSERT_NE(ran, std::string::npos);
        std::string between = out.substr(left, ran - left);
        std::erase(between, '\r');  // the terminal's own output modes add them
        EXPECT_NE(between.find(feeds + "\x1b(B\x1b[m" + clear), std::string::npos)
            << testing::PrintToString(between);
        EXPECT_EQ(between.find(feeds + "\n"), std::string::npos) << "one fewer than the rows";
    }
    {
        SCOPED_TRACE("vt100");
        std::string out = one_command_output("vt100");
        std::erase(out, '\r');
        const size_t ran = out.find("COMMAND-RAN");
        ASSERT_NE(ran, std::string::npos);
        const std::string before = out.substr(0, ran);
        EXPECT_TRUE(before.ends_with(clear)) << testing::PrintToString(before);
        EXPECT_EQ(before.find(feeds), std::string::npos);
        EXPECT_TRUE(in_order(out, {"<<PROMPT>>\n" + feeds, "THE PROGRAM SCREEN AGAIN"}));
    }
}

// The body run as a shell with job control runs a program: in a process
// group of its own, in the terminal's foreground. When the program stops,
// the shell takes the terminal back and reports "stopped"; at the parent's
// go it gives the terminal to the program again and continues it. It ends
// with the program's exit status.
void as_a_job(const Child& me, const std::function<void()>& program) {
    signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal on from the background
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        while (tcgetpgrp(STDIN_FILENO) != getpid()) usleep(1000);
        signal(SIGTTOU, SIG_DFL);
        program();
        _exit(0);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) _exit(92);
        if (!WIFSTOPPED(status)) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 93);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        me.report("stopped");
        me.wait_for_go();
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
    }
}

// A stop (Ctrl+Z, kill -TSTP): before the program stops, its modes go off
// and the terminal is as it was found, the normal screen and the cooked
// modes back, so that the shell's prompt works; once it is continued, its
// screen comes back whole, with its modes on again, and keys are read as
// before.
TEST(TerminalBackend, AStopHandsTheTerminalToTheShellAndAContinueTakesItBack) {
    const std::string modes_on =
        "\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h\x1b[?2004h\x1b[?1000h\x1b[?1006h";
    const std::string modes_off =
        "\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[?1036l\x1b[?1036r\x1b[?1l\x1b>";
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        as_a_job(me, [&] {
            auto backend = open_backend(me);
            me.report(std::to_string(getpid()));
            Console console;
            console.hide_cursor();
            write_at(console, 1, 1, "THE SCREEN");
            report_keys_until_q(me, *backend, console);
        });
    });
    ASSERT_EQ(child.next_report(), "open");
    const pid_t program = std::stoi(child.next_report());
    ASSERT_TRUE(child.output_until(modes_on));
    child.settle();
    size_t mark = child.output().size();
    kill(program, SIGTSTP);
    ASSERT_EQ(child.next_report(), "stopped");
    child.settle();
    EXPECT_TRUE(in_order(child.output().substr(mark), {modes_off, kLeaveAlternate, kLeftoversOff}));
    EXPECT_TRUE(child.modes().c_lflag & ICANON);
    EXPECT_TRUE(child.modes().c_lflag & ECHO);

    mark = child.output().size();
    child.go();
    ASSERT_TRUE(child.output_until(modes_on, mark));
    EXPECT_TRUE(in_order(child.output().substr(mark), {kEnterAlternate, "THE SCREEN", modes_on}));
    EXPECT_FALSE(child.modes().c_lflag & ICANON);
    child.send("\x1b[A");
    EXPECT_EQ(child.next_report(), "0 72");
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

// An exception that nothing catches still leaves the terminal restored.
TEST(TerminalBackend, AnEscapingExceptionRestoresTheTerminal) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        write_at(console, 1, 1, "THE SCREEN");
        present(*backend, console);
        // As if from main: here the test framework would catch it first.
        static void (*fail)() = [] { throw std::runtime_error("unexpected"); };
        [&]() noexcept { fail(); }();
    });
    ASSERT_EQ(child.next_report(), "open");
    const int status = child.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::string& out = child.output();
    EXPECT_GT(out.rfind(kLeaveAlternate), out.find("THE SCREEN"));
    EXPECT_TRUE(child.modes().c_lflag & ICANON);
}

// A termination while a command runs is passed on to the command; the
// program then restores the terminal and ends of it.
TEST(TerminalBackend, TerminationDuringACommandEndsTheCommandFirst) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        static const Child* reporter = &me;
        backend->set_signal_hook(
            [](void*, int sig) { reporter->report("hook " + std::to_string(sig)); }, nullptr);
        Console console;
        backend->run_command(console, "echo started; exec sleep 30", "/");
        me.report("command returned");
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_TRUE(child.output_until("started"));
    kill(child.pid(), SIGTERM);
    EXPECT_EQ(child.next_report(5000), "hook 15");
    const int status = child.wait_exit(5000);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace hs
