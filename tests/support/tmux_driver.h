// Test support: a program run inside a detached tmux session of its own
// (a private server on a socket in a temporary directory), typed at with
// send-keys and read back with capture-pane, for end-to-end tests of the
// real terminal.
//
// The pane runs a small shell wrapper around the program: it records the
// terminal's modes before and after the program (stty -g), prints a marker
// line on the normal screen before the program starts, and keeps the
// program's exit status (128 + n for a signal n, as shells report it).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hs::test {

struct TmuxOptions {
    int cols = 80;
    int rows = 25;
    std::string term = "tmux-256color";  // TERM inside the pane
    // Extra environment for the program; LANG and LC_ALL are C.UTF-8 and
    // XDG_STATE_HOME a directory of the session's own unless given here.
    std::vector<std::pair<std::string, std::string>> env;
};

class TmuxSession {
  public:
    // The marker the wrapper prints on the normal screen before the program.
    static constexpr const char* kBeforeMarker = "BEFORE-THE-PROGRAM";

    // Starts the program (argv[0] a path) in a new session.
    explicit TmuxSession(const std::vector<std::string>& argv, const TmuxOptions& options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Whether the tmux server and session came up.
    bool started() const { return started_; }
    const std::string& directory() const { return dir_; }

    // Typed as text (send-keys -l).
    void type(const std::string& text);
    // Pasted as tmux pastes a buffer: the text arrives as typed, in one go.
    void paste(const std::string& text);
    // Pasted as a terminal pastes for a program that has asked for
    // bracketed paste (paste-buffer -p): between ESC [ 200 ~ and ESC [ 201 ~.
    void paste_bracketed(const std::string& text);
    // The bytes as they are, as the terminal would send them (send-keys -H):
    // a mouse report, say.
    void send_bytes(const std::string& bytes);
    // Named keys as tmux knows them: "Escape", "Enter", "F1", "Up", "C-c".
    void press(const std::string& key);
    void resize(int cols, int rows);

    // The visible pane: one string per row, trailing blanks removed, exactly
    // as many rows as the pane has.
    std::vector<std::string> rows();
    // The same rows joined, in the form of support/screen_form.h that the
    // screen model is read in too.
    std::string screen();
    // The rows that have scrolled off the top into the pane's history, the
    // oldest first, trailing blanks removed.
    std::vector<std::string> history();
    // The visible pane with the colour and attribute escapes tmux gives.
    std::string screen_with_colours();
    // Row 1-25 of that capture, empty past its last row.
    std::string colour_row(int row);
    // A tmux format for the pane (display-message -p), e.g. "#{alternate_on}".
    std::string pane_format(const std::string& format);
    // Polls until the pane format reads value.
    bool wait_for_format(const std::string& format, const std::string& value,
                         int timeout_ms = 10000);
    bool alternate_screen() { return pane_format("#{alternate_on}") == "1"; }
    bool cursor_visible() { return pane_format("#{cursor_flag}") == "1"; }

    // Polls the pane until the condition holds or the time is up.
    bool wait_until(const std::function<bool(const std::string& screen)>& condition,
                    int timeout_ms = 10000);
    bool wait_for_text(const std::string& text, int timeout_ms = 10000);
    // Until the screen has not changed for quiet_ms.
    bool wait_stable(int quiet_ms = 300, int timeout_ms = 10000);
    // Waits until row 1-25 or the whole pane reads as expected; on failure
    // the message holds the expected text and the screen.
    ::testing::AssertionResult shows_row(int row, const std::string& expected,
                                         int timeout_ms = 10000);
    ::testing::AssertionResult shows_screen(const std::string& expected, int timeout_ms = 10000);

    // Until the program has ended; its status then is exit_status().
    bool wait_exit(int timeout_ms = 10000);
    int exit_status() const;
    // The terminal's modes (stty -g) before and after the program.
    std::string modes_before() const;
    std::string modes_after() const;
    // The program's process (a child of the pane's shell), or -1.
    pid_t program_pid();
    // The tmux server's process, which reads the pane's terminal: stopped,
    // it stands for a terminal that has stopped reading.
    pid_t server_pid();

  private:
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr) const;
    std::string read_text(const std::string& name) const;

    std::string dir_;
    std::string socket_;
    std::string config_;
    bool started_ = false;
};

// After the program: the terminal as the program found it, the primary
// screen with the wrapper's marker in row 1, the cursor visible and the
// terminal's modes as before.
void expect_restored(TmuxSession& session);

}  // namespace hs::test
