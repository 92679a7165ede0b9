// Test support for the terminal backend's tests: the backend in a child
// process whose terminal is a new pty, fed bytes as a terminal would feed it,
// with what it sends to the terminal and what it reports on a pipe of its own
// read back.
#pragma once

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
#include "platform/terminal/terminal_backend.h"
#include "support/files.h"
#include "support/pty_terminal.h"
#include "support/screen_form.h"

namespace hs::test {

using Env = std::vector<std::pair<std::string, std::string>>;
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

inline Env with(Env env, const std::string& name, const std::string& value) {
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

// What the program turns off when it takes the terminal back from a command
// and again at the end: an alternate screen, mouse reporting, bracketed
// paste, application cursor keys and keypad, autowrap off, colours.
const std::string kLeftoversOff =
    "\x1b[?47l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l\x1b[?1l\x1b>\x1b[?7h\x1b[m";

// The character sets as the program puts them back on xterm (which makes
// no set ready: its description has no enacs), at every whole repaint and
// with the leftovers: ASCII into G0 and G1, G0 shifted in.
constexpr const char* kCharacterSets = "\x1b(B\x1b)B\x0f";

// The output without those, which hold the one SI the program sends itself.
inline std::string without_character_sets(std::string out) {
    const std::string sets = kCharacterSets;
    for (size_t at = out.find(sets); at != std::string::npos; at = out.find(sets, at))
        out.erase(at, sets.size());
    return out;
}

// Opens a backend in the child, reporting "open" or why it failed.
inline std::unique_ptr<TerminalBackend> open_backend(const Child& child) {
    auto backend = std::make_unique<TerminalBackend>(read_platform_settings());
    char error[256] = "";
    if (!backend->open(error, sizeof error)) {
        child.report(std::string("failed: ") + error);
        _exit(0);
    }
    child.report("open");
    return backend;
}

inline void write_at(Console& console, int row, int col, const char* text) {
    console.select_window(row, col, row, 80);
    console.write_text(text);
}

// Draws the model and presents it without waiting for a key.
inline void present(TerminalBackend& backend, const Console& console) {
    backend.sleep_until(console, backend.clock_ms());
}

// What a terminal would show of the output: the text without the control
// sequences, and what came in the line-drawing set in braces.
inline std::string visible(const std::string& out) {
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

// The character sets of a terminal of the ISO 2022 kind (xterm, the Linux
// console) as the output up to end leaves them: what ESC ( and ESC )
// designate into G0 and G1, and which of the two SO and SI shift in. Text
// shows in the set in use: 'B' is ASCII, '0' the line-drawing set.
struct CharacterSets {
    char g0 = 'B';
    char g1 = 'B';
    bool shifted_out = false;
    char in_use() const { return shifted_out ? g1 : g0; }
    bool operator==(const CharacterSets&) const = default;
};

inline CharacterSets character_sets_at(const std::string& out, size_t end) {
    CharacterSets sets;
    for (size_t i = 0; i < end && i < out.size(); ++i) {
        if (out[i] == '\x0e') sets.shifted_out = true;
        if (out[i] == '\x0f') sets.shifted_out = false;
        if (out[i] == '\x1b' && i + 2 < out.size() && (out[i + 1] == '(' || out[i + 1] == ')')) {
            (out[i + 1] == '(' ? sets.g0 : sets.g1) = out[i + 2];
            i += 2;
        }
    }
    return sets;
}

inline void PrintTo(const CharacterSets& s, std::ostream* os) {
    *os << "G0 " << s.g0 << ", G1 " << s.g1 << (s.shifted_out ? ", G1 in use" : ", G0 in use");
}

inline std::string key_text(Keystroke k) {
    return std::to_string(k.ch) + " " + std::to_string(k.scan);
}

// Reports every key the program reads, with the console on the screen,
// until 'q' ends it.
[[noreturn]] inline void report_keys_until_q(const Child& me, TerminalBackend& backend,
                                             const Console& console) {
    for (;;) {
        const Keystroke k = backend.wait_keystroke(console, {});
        me.report(key_text(k));
        if (k == plain_key('q')) backend.end(0);
    }
}

// A child that reports every key it reads until 'q'.
inline void report_keys(const Child& me) {
    auto backend = open_backend(me);
    report_keys_until_q(me, *backend, Console{});
}

}  // namespace hs::test
