/*
 * Drives a program inside a tmux server of its own and reads back what its pane shows. The
 * constructor makes a temporary directory for the server's socket, its config and a run.sh that
 * starts the program and leaves its pid, terminal modes and exit status there as files. Typing,
 * resizing and captures each run a tmux client through tmux(), which returns the client's output.
 * The wait functions poll the screen or those files until a condition holds or a deadline passes.
 * The destructor stops the server before it removes the directory.
 */
#include "support/tmux_driver.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/screen_form.h"
#include "support/terminal_capture.h"

namespace hs::test {

namespace {

// A single quote in the word closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string shell_quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool has_env(const TmuxOptions& options, const std::string& name) {
    for (const auto& [key, value] : options.env)
        if (key == name) return true;
    return false;
}

using Clock = std::chrono::steady_clock;

void nap() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& argv, const TmuxOptions& options) {
    char dir_template[] = "/tmp/hs-tmux-XXXXXX";
    if (!mkdtemp(dir_template)) return;
    dir_ = dir_template;
    socket_ = dir_ + "/socket";
    config_ = dir_ + "/tmux.conf";
    write_text_file(config_, "set -g default-terminal " + shell_quote(options.term) +
                                 "\n"
                                 "set -g status off\n"
                                 "set -g history-limit 5000\n");

    std::string env_words;
    if (!has_env(options, "LANG")) env_words += " LANG=C.UTF-8";
    if (!has_env(options, "LC_ALL")) env_words += " LC_ALL=C.UTF-8";
    // What the program keeps besides the data file stays in the session's
    // directory, never in the state of whoever runs the tests.
    if (!has_env(options, "XDG_STATE_HOME"))
        env_words += " " + shell_quote("XDG_STATE_HOME=" + dir_ + "/state");
    for (const auto& [key, value] : options.env) env_words += " " + shell_quote(key + "=" + value);
    std::string program_words;
    for (const std::string& word : argv) program_words += " " + shell_quote(word);

    // The inner sh writes its own pid, then becomes env, then the program:
    // one process throughout, so the pid is the program's.
    const std::string d = shell_quote(dir_);
    // The inner sh gets the pid file's path as $0 and the command as its arguments, so exec "$@"
    // runs the words unchanged. The status is written under another name and then renamed, so
    // wait_exit, which looks for the final name, cannot find it half written.
    write_text_file(dir_ + "/run.sh",
                    "d=" + d +
                        "\n"
                        "stty -g > \"$d/modes_before\" 2>/dev/null\n"
                        "printf '%s\\n' " +
                        shell_quote(kBeforeMarker) +
                        "\n"
                        // The shell's own report of a signal would land on the
                        // screen; the program's standard error is kept as fd 3.
                        "exec 3>&2 2>/dev/null\n"
                        "sh -c 'printf \"%s\\n\" $$ > \"$0\"; exec \"$@\"' \"$d/pid\" env" +
                        env_words + program_words +
                        " 2>&3 3>&-\n"
                        "status=$?\n"
                        "stty -g > \"$d/modes_after\" 2>/dev/null\n"
                        "printf '%s\\n' \"$status\" > \"$d/status.part\"\n"
                        "mv \"$d/status.part\" \"$d/status\"\n"
                        // A live pane keeps showing what the program left.
                        "exec sleep 100000\n");
    // Starts at -1 because tmux() leaves it untouched when it cannot make a pipe. What comes back
    // is the tmux client's status, not the program's: new-session -d returns while the program
    // runs on.
    int status = -1;
    tmux({"new-session", "-d", "-s", "hs", "-x", std::to_string(options.cols), "-y",
          std::to_string(options.rows), "sh " + shell_quote(dir_ + "/run.sh")},
         &status);
    started_ = status == 0;
}

TmuxSession::~TmuxSession() {
    // The pane ends in a long sleep, so without this the server would outlive the test.
    if (!socket_.empty()) tmux({"kill-server"});
    if (!dir_.empty()) {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) const {
    // The socket and config are named on each call, so a tmux server the user already runs is left
    // alone.
    std::vector<std::string> words = {"tmux", "-u", "-S", socket_, "-f", config_};
    words.insert(words.end(), args.begin(), args.end());
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        if (status) *status = -1;
        return {};
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        unsetenv("TMUX");  // a test run inside tmux still gets a server of its own
        std::vector<char*> cargv;
        for (std::string& w : words) cargv.push_back(w.data());
        cargv.push_back(nullptr);
        execvp("tmux", cargv.data());
        _exit(127);
    }
    // While the parent held its own copy of the write end, read could not report the end of the
    // output.
    close(out[1]);
    std::string text;
    char buf[4096];
    // The output is drained before waitpid: a client blocked on a full pipe would never end.
    for (;;) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0)
            text.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (status) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return text;
}

void TmuxSession::type(const std::string& text) {
    // tmux takes an argument that ends in ';' as the end of its command, so
    // a trailing ';' goes escaped.
    std::string arg = text;
    // "a;" becomes "a\;", with the backslash put in before the last character.
    if (!arg.empty() && arg.back() == ';') arg.insert(arg.size() - 1, "\\");
    // With -l the text goes literally: "Enter" is typed as five letters, where press would send
    // the key.
    tmux({"send-keys", "-t", "hs", "-l", arg});
}

void TmuxSession::paste(const std::string& text) {
    tmux({"set-buffer", "-b", "hs", "--", text});
    tmux({"paste-buffer", "-b", "hs", "-t", "hs"});
}

void TmuxSession::paste_bracketed(const std::string& text) {
    tmux({"set-buffer", "-b", "hs", "--", text});
    // With -p tmux puts the paste markers around the text if the program has turned bracketed
    // paste on.
    tmux({"paste-buffer", "-p", "-b", "hs", "-t", "hs"});
}

void TmuxSession::send_bytes(const std::string& bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "hs", "-H"};
    // As unsigned char, 0xe9 prints as "e9"; a negative char would be widened to more digits than
    // hex can hold.
    for (const unsigned char c : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", c);
        args.emplace_back(hex);
    }
    tmux(args);
}

void TmuxSession::press(const std::string& key) {
    tmux({"send-keys", "-t", "hs", key});
}

void TmuxSession::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "hs", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::pane_format(const std::string& format) {
    std::string text = tmux({"display-message", "-p", "-t", "hs", format});
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::vector<std::string> TmuxSession::rows() {
    const std::string text = tmux({"capture-pane", "-p", "-t", "hs"});
    const int height = std::atoi(pane_format("#{pane_height}").c_str());
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    // Brought to the pane's height, so that each visible row has an index even if the capture gave
    // fewer lines. A height that cannot be read counts as 0 and gives no rows.
    out.resize(static_cast<size_t>(height > 0 ? height : 0));
    return out;
}

std::vector<std::string> TmuxSession::history() {
    const int size = std::atoi(pane_format("#{history_size}").c_str());
    std::vector<std::string> out;
    if (size <= 0) return out;
    // Lines above the visible screen have negative numbers: "-S -" begins at the oldest and "-E
    // -1" ends just above the screen.
    std::istringstream in(tmux({"capture-pane", "-p", "-t", "hs", "-S", "-", "-E", "-1"}));
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::string TmuxSession::screen() {
    return joined_rows(rows());
}

std::string TmuxSession::screen_with_colours() {
    return tmux({"capture-pane", "-p", "-e", "-t", "hs"});
}

std::string TmuxSession::colour_row(int row) {
    const std::vector<std::string> rows = capture_rows(screen_with_colours());
    // Rows count from 1. Row 0 turns into the largest size_t, fails the test below and gives an
    // empty string.
    const size_t at = static_cast<size_t>(row - 1);
    return at < rows.size() ? rows[at] : "";
}

bool TmuxSession::wait_until(const std::function<bool(const std::string& screen)>& condition,
                             int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Checked before the clock, so the condition is tried at least once even with a timeout of
        // 0.
        if (condition(screen())) return true;
        if (Clock::now() >= end) return false;
        nap();
    }
}

bool TmuxSession::wait_for_format(const std::string& format, const std::string& value,
                                  int timeout_ms) {
    return wait_until([&](const std::string&) { return pane_format(format) == value; }, timeout_ms);
}

bool TmuxSession::wait_for_text(const std::string& text, int timeout_ms) {
    return wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; },
                      timeout_ms);
}

bool TmuxSession::wait_stable(int quiet_ms, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string last = screen();
    auto since = Clock::now();
    for (;;) {
        nap();
        const std::string now = screen();
        if (now != last) {
            last = now;
            // Each change restarts the quiet time: with quiet_ms 100, a change seen at 80 ms puts
            // success off to 180 ms or later.
            since = Clock::now();
        } else if (Clock::now() - since >= std::chrono::milliseconds(quiet_ms)) {
            return true;
        }
        if (Clock::now() >= end) return false;
    }
}

::testing::AssertionResult TmuxSession::shows_row(int row, const std::string& expected,
                                                  int timeout_ms) {
    if (wait_until(
            [&](const std::string&) {
                // rows() strips trailing blanks, so an expected row that ends in a blank cannot
                // match.
                const std::vector<std::string> now = rows();
                return now.size() >= static_cast<size_t>(row) &&
                       now[static_cast<size_t>(row - 1)] == expected;
            },
            timeout_ms))
        return ::testing::AssertionSuccess();
    // The screen is captured anew for the message and may differ from the one last compared.
    return ::testing::AssertionFailure() << "row " << row << " is not\n"
                                         << expected << "\nscreen:\n"
                                         << screen();
}

::testing::AssertionResult TmuxSession::shows_screen(const std::string& expected, int timeout_ms) {
    if (wait_until([&](const std::string& s) { return s == expected; }, timeout_ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected:\n" << expected << "screen:\n" << screen();
}

bool TmuxSession::wait_exit(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    struct stat st;
    // The file's presence is the sign of the end, as run.sh puts it in place after the program has
    // returned.
    while (stat((dir_ + "/status").c_str(), &st) != 0) {
        if (Clock::now() >= end) return false;
        nap();
    }
    return true;
}

std::string TmuxSession::read_text(const std::string& name) const {
    // A missing file reads as empty text, which exit_status turns into -1 and program_pid into
    // another try.
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

int TmuxSession::exit_status() const {
    const std::string text = read_text("status");
    return text.empty() ? -1 : std::atoi(text.c_str());
}

std::string TmuxSession::modes_before() const {
    return read_text("modes_before");
}
std::string TmuxSession::modes_after() const {
    return read_text("modes_after");
}

pid_t TmuxSession::program_pid() {
    const auto end = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        const std::string text = read_text("pid");
        // The shell creates the file before printf fills it, so empty text can also mean that the
        // pid is still to come.
        if (!text.empty()) return static_cast<pid_t>(std::atoi(text.c_str()));
        if (Clock::now() >= end) return -1;
        nap();
    }
}

pid_t TmuxSession::server_pid() {
    const std::string text = tmux({"display-message", "-p", "#{pid}"});
    return text.empty() ? -1 : static_cast<pid_t>(std::atoi(text.c_str()));
}

// Call it after wait_exit, since run.sh saves the second set of modes when the program has ended.
// The marker was printed before the program started, so seeing it in the first row again shows
// that the earlier screen is back. The modes must not be empty, or two failed stty calls would
// pass as equal.
void expect_restored(TmuxSession& session) {
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_TRUE(session.cursor_visible());
    EXPECT_EQ(session.rows()[0], TmuxSession::kBeforeMarker);
    EXPECT_FALSE(session.modes_before().empty());
    EXPECT_EQ(session.modes_after(), session.modes_before());
}

}  // namespace hs::test
