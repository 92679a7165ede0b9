// Start-up, keystroke latency, bytes and writes on the wire and peak memory
// of the real program on an 80x25 pseudo-terminal, each set against the
// floor (the least any program can do on the same terminal with the same
// data, see floor.cpp) and, when dialog is installed, against dialog --menu.
// Then Esc on a terminal with the progressive-enhancement keyboard
// protocol: the session answers the program's queries, and Esc comes as
// ESC [ 27 u.
//
//   pty_bench --program PATH --floor PATH [--name NAME] [--also NAME=PATH]...
//             [--data FILE] [--dialog PATH] [--strace PATH] [--command KEY]
//             [--env NAME=VALUE]... [--runs N] [--quiet-ms MS] [--dump]
//
// --also adds another build of the program (the package's binary, the
// static one) to the same runs, for start-up and memory. --strace counts
// each answer's writes in a run of its own (write_counts.h); --command adds
// a key that runs a command there. --dump prints each answer of the first
// run with its bytes escaped.
//
// Every run is a fresh process; the programs, dialog and the floor take
// turns run for run, each round starting with the next of them, so that a
// change of the machine's load falls on all of them alike. An answer is complete when the terminal
// has been quiet for the quiet time; it is timed from the write of the key (or from the fork, for
// start-up) to its last byte. Nothing is asserted: the figures are printed.
#include <limits.h>
#include <locale.h>
#include <ncurses.h>
#include <stdlib.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data_gen.h"
#include "ideal_answers.h"
#include "pty_session.h"
#include "stats.h"
#include "write_counts.h"

namespace {

using bench::Answer;
using bench::PtySession;
using bench::Summary;

struct Options {
    std::string program, floor, data, dialog, strace, command;
    std::string name = "program";
    std::vector<std::pair<std::string, std::string>> also;  // name, path
    std::vector<std::string> env;                           // NAME=VALUE, added
    bool dump = false;  // print the first run's answers, escaped
    int runs = 9;
    // A pause inside an answer longer than this cuts the answer there, so a small value shortens
    // the run at the risk of splitting answers.
    int quiet_ms = 50;
};

// One key of the script. The floor is given only the keys it can answer
// like the program (it has no entry fields).
struct Step {
    // More than print text: print_goals finds the page turn by the prefix "PgUp" and the redraw by
    // the word "unchanged", so a renamed label can drop a goal.
    std::string label;
    // The raw bytes to send. print_goals puts a step whose keys are exactly one ESC byte in its
    // Esc group and holds it to the longer limit.
    std::string keys;
    bool program_only = false;
    bool until_end = false;  // the program leaves: read until it closes the terminal
};

// The figures of one process. steps follows the order of the steps given to run_once and is
// shorter when the process ended early, so check its size before using an index.
struct RunResult {
    Answer startup;
    std::vector<Answer> steps;
    long rss_kib = -1;
    int status = -1;
};

// tigetstr gives a null pointer for a key the terminal lacks and -1 for a name that is not a
// string capability; both lead to the fallback. setupterm must have succeeded before the first
// call.
std::string capability(const char* name, const char* fallback) {
    const char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return fallback;
    return s;
}

// Plays a script against a fresh process: the first frame, then one answer for each step, then the
// exit status. When the spawn fails, the result keeps its defaults and has no steps.
RunResult run_once(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& dir, const std::vector<const Step*>& steps, int quiet_ms) {
    RunResult r;
    PtySession pty;
    const double t0 = pty.spawn(argv, env, dir);
    if (t0 < 0) return r;
    r.startup = pty.read_answer(t0, quiet_ms, 10000);
    for (const Step* step : steps) {
        // Taken before the leaving key is sent, because the process may be gone once it has been
        // answered.
        if (step->until_end) r.rss_kib = pty.peak_rss_kib();
        // The leaving step gets 3000 ms of quiet instead of quiet_ms, so a pause while the process
        // shuts down does not cut its answer short.
        r.steps.push_back(pty.send(step->keys, step->until_end ? 3000 : quiet_ms, 5000));
        // Once the terminal has closed, the remaining keys have no reader.
        if (r.steps.back().ended) break;
    }
    r.status = pty.wait_exit(3000);
    return r;
}

// Builds the list from nothing, so the caller's own LANG or ESCDELAY is not in it. The floor finds
// its data file through HOPSCOTTER_DRIVE_C.
std::vector<std::string> base_env(const std::string& drive, bool utf8) {
    std::vector<std::string> env = {"TERM=xterm-256color", "HOME=" + drive,
                                    "PATH=/usr/local/bin:/usr/bin:/bin",
                                    "HOPSCOTTER_DRIVE_C=" + drive};
    if (utf8) env.push_back("LANG=C.UTF-8");
    return env;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--program")
            o.program = next();
        else if (a == "--floor")
            o.floor = next();
        else if (a == "--data")
            o.data = next();
        else if (a == "--dialog")
            o.dialog = next();
        else if (a == "--strace")
            o.strace = next();
        else if (a == "--command")
            o.command = next();
        else if (a == "--name")
            o.name = next();
        else if (a == "--env")
            o.env.push_back(next());
        else if (a == "--also") {
            const std::string v = next();
            const size_t eq = v.find('=');
            if (eq == std::string::npos) return false;
            o.also.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--runs")
            o.runs = std::atoi(next().c_str());
        else if (a == "--quiet-ms")
            o.quiet_ms = std::atoi(next().c_str());
        else if (a == "--dump")
            o.dump = true;
        else
            return false;
    }
    if (o.runs < 1) o.runs = 1;
    // The programs start in the drive directory: relative paths would miss.
    std::vector<std::string*> paths = {&o.program, &o.floor, &o.dialog, &o.data, &o.strace};
    for (auto& [name, path] : o.also) paths.push_back(&path);
    for (std::string* path : paths) {
        if (path->empty()) continue;
        char real[PATH_MAX];
        if (realpath(path->c_str(), real)) *path = real;
    }
    return !o.program.empty() && !o.floor.empty();
}

// Takes microseconds, the unit of the latencies here: 26000 gives "26.000".
std::string ms(double us) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", us / 1000.0);
    return b;
}

// Without a positive reference there is nothing to divide by, and "-" is printed; an ideal count
// of 0 ends up here. 3.0 against 2.0 gives "1.50x".
std::string ratio(double value, double floor) {
    char b[32];
    if (floor <= 0) return "-";
    std::snprintf(b, sizeof b, "%.2fx", value / floor);
    return b;
}

// Step -1 stands for start-up, and other values index RunResult::steps. Runs that ended before the
// step are left out, not counted as zero, so a late step may rest on fewer runs than an early one.
Summary latency(const std::vector<RunResult>& runs, int step) {
    std::vector<double> v;
    for (const auto& r : runs) {
        if (step < 0)
            v.push_back(r.startup.latency_us);
        else if (step < static_cast<int>(r.steps.size()))
            v.push_back(r.steps[step].latency_us);
    }
    return bench::summarize(v);
}

// Uses the same step numbers as latency, so one index serves both columns of a row.
double median_bytes(const std::vector<RunResult>& runs, int step) {
    std::vector<double> v;
    for (const auto& r : runs) {
        if (step < 0)
            v.push_back(static_cast<double>(r.startup.bytes.size()));
        else if (step < static_cast<int>(r.steps.size()))
            v.push_back(static_cast<double>(r.steps[step].bytes.size()));
    }
    return bench::summarize(v).median;
}

// A run that never reached its leaving step still holds -1 and must not pull the figures down.
Summary rss(const std::vector<RunResult>& runs) {
    std::vector<double> v;
    for (const auto& r : runs)
        if (r.rss_kib > 0) v.push_back(static_cast<double>(r.rss_kib));
    return bench::summarize(v);
}

// The step of the floor's script that answers the same way as the
// program's step i, or -1.
int floor_index(const std::vector<Step>& steps, size_t i) {
    // The leaving step itself must not be program_only, or this call would keep calling itself.
    if (steps[i].program_only) {
        // An Esc in a field: the floor's nearest answer is its lone Esc.
        for (size_t k = steps.size(); k-- > 0;)
            if (steps[k].until_end) return floor_index(steps, k);
        return -1;
    }
    // The floor's script leaves out the program_only steps, so the index is the number of shared
    // steps before i. In main's script steps 0 to 6 keep their numbers, and step 9, the lone Esc,
    // becomes 7 because steps 7 and 8 are skipped.
    int n = 0;
    for (size_t k = 0; k < i; ++k) n += !steps[k].program_only;
    return n;
}

// Only prints: a missed goal does not change the exit status.
void verdict(const char* goal, bool met, const std::string& figures) {
    std::printf("  %-4s %-50s %s\n", met ? "met" : "NOT", goal, figures.c_str());
}

// The format may use one or two conversions, both for doubles; with one, b is ignored. Text beyond
// 159 characters is cut.
std::string fmt(const char* format, double a, double b = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// The goals the figures are held against, each with its verdict.
void print_goals(const std::vector<Step>& steps, const std::vector<RunResult>& program,
                 const std::vector<RunResult>& floor, const std::vector<size_t>& ideal) {
    std::printf("\ngoals (medians):\n");
    const double start = latency(program, -1).median, floor_start = latency(floor, -1).median;
    verdict("start-up within 2x the floor", start <= 2 * floor_start,
            fmt("%.3f ms, floor %.3f ms", start / 1000, floor_start / 1000));
    double slowest_key = 0, esc = 0;
    int page_turn = -1, unchanged = -1;
    for (size_t i = 0; i < steps.size(); ++i) {
        const double t = latency(program, static_cast<int>(i)).median;
        if (steps[i].keys == "\033")
            esc = std::max(esc, t);
        else
            slowest_key = std::max(slowest_key, t);
        if (steps[i].label.rfind("PgUp", 0) == 0) page_turn = static_cast<int>(i);
        if (steps[i].label.find("unchanged") != std::string::npos) unchanged = static_cast<int>(i);
    }
    verdict("a lone Esc answered within 25 ms + 1 ms", esc <= 26000,
            fmt("slowest %.3f ms", esc / 1000));
    verdict("every other key answered under 1 ms", slowest_key < 1000,
            fmt("slowest %.3f ms", slowest_key / 1000));
    if (unchanged >= 0) {
        // ";" is the key that repaints a terminal something else has
        // written over: it sends the whole screen, once, and no more.
        const double b = median_bytes(program, unchanged);
        const double first = median_bytes(program, -1);
        verdict("\";\" sends the whole screen once, no more than the first frame", b <= first,
                fmt("%.0f bytes, first frame %.0f", b, first));
    }
    if (page_turn >= 0 && static_cast<size_t>(page_turn) + 1 < ideal.size()) {
        const double b = median_bytes(program, page_turn);
        const double least = static_cast<double>(ideal[page_turn + 1]);
        verdict("page turn within 1.5x the changed cells' least", b <= 1.5 * least,
                fmt("%.0f bytes, least %.0f", b, least));
    }
    if (!ideal.empty()) {
        const double b = median_bytes(program, -1);
        verdict("first frame within 1.25x the least", b <= 1.25 * static_cast<double>(ideal[0]),
                fmt("%.0f bytes, least %.0f", b, static_cast<double>(ideal[0])));
    }
}

// A build of the program in the run: its runs and its counted writes.
struct Build {
    std::string name;
    const std::vector<RunResult>* runs;
    const bench::WriteCountRun* writes;
};

// The most writes any answer took to reach the terminal, or -1 uncounted.
int most_writes(const bench::WriteCountRun& w) {
    if (!w.counted) return -1;
    int most = 0;
    for (const auto& a : w.answers) most = std::max(most, a.terminal_writes);
    return most;
}

// The goals each build is held to against dialog, and its writes.
void build_goals(const Build& b, double dialog_startup, double dialog_rss) {
    const std::string who = " (" + b.name + ")";
    if (dialog_startup > 0) {
        const double start = latency(*b.runs, -1).median;
        verdict(("start-up 20% ahead of dialog" + who).c_str(), start <= 0.8 * dialog_startup,
                fmt("%.3f ms, dialog %.3f ms", start / 1000, dialog_startup / 1000) +
                    fmt(", %.1f%% ahead", 100 * (1 - start / dialog_startup)));
    }
    if (dialog_rss > 0) {
        const double r = rss(*b.runs).median;
        verdict(("peak RSS below dialog's" + who).c_str(), r < dialog_rss,
                fmt("%.0f KiB, dialog %.0f KiB", r, dialog_rss));
    }
    const int most = most_writes(*b.writes);
    if (most >= 0)
        verdict(("every answer reaches the terminal in one write" + who).c_str(), most == 1,
                fmt("at most %.0f", most) + fmt(" in %.0f answers", b.writes->answers.size()));
}

// The command's answers, counted in the writes' run, and the program's
// writes anywhere but to the terminal along the way (curses' pieces are
// caught before they become writes, so none are expected).
void print_write_counts(const bench::WriteCountRun& w, size_t steps, const std::string& command) {
    const size_t command_at = steps;  // the first frame and steps-1 keys come first
    if (!command.empty() && w.answers.size() >= command_at + 3) {
        std::printf("\nwrites of a command (key %s), in the counted run:\n", command.c_str());
        const char* labels[] = {"the command key (screen handed over)",
                                "the return prompt after the command", "a key back to the program"};
        for (size_t i = 0; i < 3; ++i) {
            const auto& a = w.answers[command_at + i];
            std::printf("%-40s %6d writes, %6zu bytes\n", labels[i], a.terminal_writes,
                        a.terminal_bytes);
        }
    }
    int least = 1 << 30, most = 0;
    for (const auto& a : w.answers) {
        least = std::min(least, a.other_writes);
        most = std::max(most, a.other_writes);
    }
    std::printf("other writes (not to the terminal): %d to %d an answer\n", least, most);
}

// Start-up and peak memory of every build, side by side with dialog and
// the floor, from the same runs.
void print_builds(const std::vector<Build>& builds, const std::vector<RunResult>* dialog,
                  const std::vector<RunResult>& floor) {
    const double floor_start = latency(floor, -1).median;
    const double dialog_start = dialog ? latency(*dialog, -1).median : 0;
    const double dialog_rss = dialog ? rss(*dialog).median : 0;
    std::printf("\nbuilds side by side, run for run in turn with dialog and the floor\n");
    std::printf("%-22s %9s %9s %9s %8s %8s | %8s %8s | %6s\n", "binary", "min ms", "median",
                "max ms", "x floor", "x dialog", "RSS KiB", "x dialog", "writes");
    auto line = [&](const std::string& name, const std::vector<RunResult>& runs, int most) {
        const Summary t = latency(runs, -1);
        const double r = rss(runs).median;
        std::printf("%-22s %9s %9s %9s %8s %8s | %8.0f %8s | %6s\n", name.c_str(),
                    ms(t.min).c_str(), ms(t.median).c_str(), ms(t.max).c_str(),
                    ratio(t.median, floor_start).c_str(), ratio(t.median, dialog_start).c_str(), r,
                    ratio(r, dialog_rss).c_str(), most < 0 ? "-" : std::to_string(most).c_str());
    };
    for (const Build& b : builds) line(b.name, *b.runs, most_writes(*b.writes));
    if (dialog) line("dialog --menu", *dialog, -1);
    line("floor", floor, -1);
}

// The bytes with escapes, control bytes and non-ASCII shown readably.
void dump_answer(const std::string& label, const std::string& bytes) {
    std::printf("--- %s (%zu bytes)\n", label.c_str(), bytes.size());
    // The unsigned type keeps UTF-8 bytes at 128 to 255, where a signed char would make them
    // negative and %02x would print them with extra digits.
    for (unsigned char c : bytes) {
        if (c == 27)
            std::fputs("\\E", stdout);
        else if (c == '\r')
            std::fputs("\\r", stdout);
        else if (c == '\n')
            std::fputs("\\n\n", stdout);
        else if (c < 32 || c >= 127)
            std::printf("\\x%02x", c);
        else
            std::putchar(c);
    }
    std::putchar('\n');
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(
            stderr,
            "usage: pty_bench --program PATH --floor PATH [--name NAME] [--also NAME=PATH]..."
            " [--data FILE] [--dialog PATH] [--strace PATH] [--command KEY]"
            " [--runs N] [--quiet-ms MS] [--dump]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int err = 0;
    if (setupterm(const_cast<char*>("xterm-256color"), 2, &err) != OK) {
        std::fprintf(stderr, "pty_bench: no terminfo entry for xterm-256color\n");
        return 2;
    }
    const bool utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0)) != nullptr;

    char dir_template[] = "/tmp/hs-bench-XXXXXX";
    if (!mkdtemp(dir_template)) return 2;
    const std::string drive = dir_template;
    const std::string data_path = drive + "/hopper.dat";
    std::string data_note;
    if (!o.data.empty()) {
        std::ifstream in(o.data, std::ios::binary);
        std::ofstream out(data_path, std::ios::binary);
        out << in.rdbuf();
        data_note = o.data;
    } else {
        bench::write_full_data_file(data_path);
        data_note = "generated, 902 lines";
    }
    const std::string frame_path = drive + "/first-frame.bin";

    const std::string esc = "\033";
    std::vector<Step> steps = {
        {"PgUp (page turn)", capability("kpp", "\033[5~")},
        {"Right (pane switch)", capability("kcuf1", "\033OC")},
        {"? (message)", "?"},
        {"; (redraw after a message)", ";"},
        {"; (redraw, screen unchanged)", ";"},
        {"] (one-key prompt)", "]"},
        {"A (prompt with its field)", "A"},
        {"Esc in a field (next prompt)", esc, true},
        {"Esc in a field (message)", esc, true},
        {"lone Esc (leave)", esc, false, true},
    };
    const std::string scripted = "<PgUp><Right>?;;]A<Esc><Esc><Esc>";
    std::vector<const Step*> program_steps, floor_steps;
    for (const auto& s : steps) {
        program_steps.push_back(&s);
        if (!s.program_only) floor_steps.push_back(&s);
    }

    auto env = base_env(drive, utf8);
    env.insert(env.end(), o.env.begin(), o.env.end());
    const std::vector<std::string> program_argv = {o.program};
    const std::vector<std::string> floor_argv = {o.floor, frame_path};

    // A first run captures the frame the floor is to write, and warms the
    // caches for everyone.
    RunResult first = run_once(program_argv, env, drive, program_steps, o.quiet_ms);
    {
        std::ofstream f(frame_path, std::ios::binary);
        f << first.startup.bytes;
    }
    if (first.startup.bytes.size() < 200)
        std::fprintf(stderr, "pty_bench: warning: the program's first frame has only %zu bytes\n",
                     first.startup.bytes.size());
    if (first.steps.size() != steps.size() || !first.steps.back().ended)
        std::fprintf(stderr, "pty_bench: warning: the program did not leave on the last Esc\n");
    run_once(floor_argv, env, drive, floor_steps, o.quiet_ms);
    if (o.dump) {
        dump_answer("start-up", first.startup.bytes);
        for (size_t i = 0; i < first.steps.size(); ++i)
            dump_answer(steps[i].label, first.steps[i].bytes);
    }

    // dialog --menu: start-up, one Down, a lone Esc.
    std::vector<std::string> dialog_argv = {o.dialog, "--menu", "Choose one", "25", "80", "18"};
    for (int i = 1; i <= 45; ++i) {
        dialog_argv.push_back(std::to_string(i));
        dialog_argv.push_back("Menu item number " + std::to_string(i));
    }
    const std::vector<Step> dsteps = {{"Down (one arrow key)", capability("kcud1", "\033OB")},
                                      {"lone Esc (leave)", esc, false, true}};
    const std::vector<const Step*> dptr = {&dsteps[0], &dsteps[1]};
    const bool with_dialog = !o.dialog.empty();
    if (with_dialog) run_once(dialog_argv, env, drive, dptr, o.quiet_ms);
    for (const auto& [name, path] : o.also) run_once({path}, env, drive, program_steps, o.quiet_ms);

    // Run for run in turn: the program, the other builds, dialog, the floor;
    // each round starts one further along, so that no one always comes
    // first after the others (a core that has gone idle, a cache another
    // has just filled).
    std::vector<RunResult> program_runs, floor_runs, dialog_runs;
    std::vector<std::vector<RunResult>> also_runs(o.also.size());
    std::vector<std::function<void()>> turns = {
        [&] {
            program_runs.push_back(run_once(program_argv, env, drive, program_steps, o.quiet_ms));
        },
        [&] { floor_runs.push_back(run_once(floor_argv, env, drive, floor_steps, o.quiet_ms)); }};
    for (size_t k = 0; k < o.also.size(); ++k)
        turns.push_back([&, k] {
            also_runs[k].push_back(
                run_once({o.also[k].second}, env, drive, program_steps, o.quiet_ms));
        });
    if (with_dialog)
        turns.push_back(
            [&] { dialog_runs.push_back(run_once(dialog_argv, env, drive, dptr, o.quiet_ms)); });
    for (int i = 0; i < o.runs; ++i)
        for (size_t t = 0; t < turns.size(); ++t)
            turns[(t + static_cast<size_t>(i)) % turns.size()]();
    const std::vector<size_t> ideal = bench::ideal_answer_bytes(drive, scripted);

    // The writes of each answer, in a run of its own under strace.
    std::vector<std::string> counted_keys;
    for (size_t i = 0; i + 1 < steps.size(); ++i) counted_keys.push_back(steps[i].keys);
    auto count = [&](const std::string& path) {
        return o.strace.empty() ? bench::WriteCountRun{}
                                : bench::count_writes(o.strace, {path}, env, drive, counted_keys,
                                                      o.command, o.quiet_ms);
    };
    const bench::WriteCountRun writes = count(o.program);
    std::vector<bench::WriteCountRun> also_writes;
    for (const auto& [name, path] : o.also) also_writes.push_back(count(path));
    if (!o.strace.empty() && !writes.counted)
        std::fprintf(stderr, "pty_bench: warning: the writes could not be counted\n");
    // The answer of step i (-1: the first frame) in the counted run.
    auto writes_of = [&](int step) -> std::string {
        if (!writes.counted) return "-";
        const size_t at = step < 0 ? 0
                          : static_cast<size_t>(step) + 1 < steps.size()
                              ? static_cast<size_t>(step) + 1
                              : writes.answers.size() - 1;
        return std::to_string(writes.answers[at].terminal_writes);
    };

    std::printf(
        "pty benchmark: 80x25, TERM=xterm-256color%s, ESCDELAY unset (25 ms), %d runs,"
        " answer complete after %d ms quiet\n",
        utf8 ? ", LANG=C.UTF-8" : "", o.runs, o.quiet_ms);
    std::printf("data file: %s\n", data_note.c_str());
    std::printf("%s: %s\n\n", o.name.c_str(), o.program.c_str());
    std::printf("%-30s %9s %9s %9s %9s %8s | %7s %7s %8s %6s\n", "figure", "min ms", "median",
                "max ms", "floor ms", "x floor", "bytes", "ideal", "x ideal", "writes");
    auto row = [&](const std::string& label, int step, int fstep, size_t ideal_bytes) {
        const Summary p = latency(program_runs, step);
        const Summary f = latency(floor_runs, fstep);
        const double bytes = median_bytes(program_runs, step);
        std::printf("%-30s %9s %9s %9s %9s %8s | %7.0f %7zu %8s %6s\n", label.c_str(),
                    ms(p.min).c_str(), ms(p.median).c_str(), ms(p.max).c_str(),
                    ms(f.median).c_str(), ratio(p.median, f.median).c_str(), bytes, ideal_bytes,
                    ratio(bytes, static_cast<double>(ideal_bytes)).c_str(),
                    writes_of(step).c_str());
    };
    row("start-up (first frame)", -1, -1, ideal.empty() ? 0 : ideal[0]);
    for (size_t i = 0; i < steps.size(); ++i) {
        const size_t ideal_bytes = i + 1 < ideal.size() ? ideal[i + 1] : 0;
        row(steps[i].label, static_cast<int>(i), floor_index(steps, i), ideal_bytes);
    }
    const Summary pr = rss(program_runs), fr = rss(floor_runs);
    std::printf("%-30s %9.0f %9.0f %9.0f %9.0f %8s   (KiB, VmHWM before the last key)\n",
                "peak RSS", pr.min, pr.median, pr.max, fr.median,
                ratio(pr.median, fr.median).c_str());
    int bad = 0;
    for (const auto& r : program_runs) bad += r.status != 0;
    if (bad) std::printf("warning: %d program runs did not end with status 0\n", bad);
    if (writes.counted) print_write_counts(writes, steps.size(), o.command);

    double dialog_startup = -1, dialog_rss = -1;
    if (with_dialog) {
        std::printf("\npeer: dialog --menu with 45 items, same terminal, run for run in turn\n");
        std::printf("%-30s %9s %9s %9s %9s %8s | %7s\n", "figure", "min ms", "median", "max ms",
                    "program", "x dialog", "bytes");
        auto drow = [&](const std::string& label, int step, int pstep) {
            const Summary d = latency(dialog_runs, step);
            const Summary p = latency(program_runs, pstep);
            std::printf("%-30s %9s %9s %9s %9s %8s | %7.0f\n", label.c_str(), ms(d.min).c_str(),
                        ms(d.median).c_str(), ms(d.max).c_str(), ms(p.median).c_str(),
                        ratio(p.median, d.median).c_str(), median_bytes(dialog_runs, step));
        };
        drow("start-up (first frame)", -1, -1);
        drow(dsteps[0].label, 0, 0);
        drow(dsteps[1].label, 1, static_cast<int>(steps.size()) - 1);
        const Summary dr = rss(dialog_runs);
        dialog_startup = latency(dialog_runs, -1).median;
        dialog_rss = dr.median;
        std::printf("%-30s %9.0f %9.0f %9.0f %9.0f %8s   (KiB)\n", "peak RSS", dr.min, dr.median,
                    dr.max, pr.median, ratio(pr.median, dr.median).c_str());
    }

    // Every build of the program side by side with dialog and the floor.
    std::vector<Build> builds = {{o.name, &program_runs, &writes}};
    for (size_t k = 0; k < o.also.size(); ++k)
        builds.push_back({o.also[k].first, &also_runs[k], &also_writes[k]});
    print_builds(builds, with_dialog ? &dialog_runs : nullptr, floor_runs);

    // Esc on a terminal with the keyboard protocol: the session answers the
    // program's queries, the program pushes the protocol's flag, and Esc
    // comes as ESC [ 27 u, which needs no ESCDELAY wait.
    std::vector<RunResult> protocol_runs;
    int protocol_pushed = 0;
    for (int i = 0; i < o.runs; ++i) {
        RunResult r;
        PtySession pty;
        pty.answer_keyboard_protocol(true);
        const double t0 = pty.spawn(program_argv, env, drive);
        if (t0 < 0) continue;
        r.startup = pty.read_answer(t0, o.quiet_ms, 10000);
        protocol_pushed += r.startup.bytes.find("\033[>1u") != std::string::npos;
        r.steps.push_back(pty.send("\033[27u", 3000, 5000));
        r.status = pty.wait_exit(3000);
        protocol_runs.push_back(r);
    }
    std::printf(
        "\nkeyboard protocol: the terminal answers the queries (flag pushed in %d of %d runs),"
        " Esc comes as ESC [ 27 u\n",
        protocol_pushed, o.runs);
    std::printf("%-30s %9s %9s %9s %9s %8s | %7s\n", "figure", "min ms", "median", "max ms",
                "no proto", "x", "bytes");
    const Summary pe = latency(protocol_runs, 0);
    const Summary legacy_esc = latency(program_runs, static_cast<int>(steps.size()) - 1);
    std::printf("%-30s %9s %9s %9s %9s %8s | %7.0f\n", "Esc (leave), protocol", ms(pe.min).c_str(),
                ms(pe.median).c_str(), ms(pe.max).c_str(), ms(legacy_esc.median).c_str(),
                ratio(pe.median, legacy_esc.median).c_str(), median_bytes(protocol_runs, 0));
    const Summary ps = latency(protocol_runs, -1);
    std::printf("%-30s %9s %9s %9s %9s %8s | %7.0f\n", "start-up to the flag, protocol",
                ms(ps.min).c_str(), ms(ps.median).c_str(), ms(ps.max).c_str(),
                ms(latency(program_runs, -1).median).c_str(),
                ratio(ps.median, latency(program_runs, -1).median).c_str(),
                median_bytes(protocol_runs, -1));

    print_goals(steps, program_runs, floor_runs, ideal);
    for (const Build& b : builds) build_goals(b, dialog_startup, dialog_rss);
    verdict("Esc under the keyboard protocol answered under 1 ms", pe.median < 1000,
            fmt("%.3f ms", pe.median / 1000));

    unlink(frame_path.c_str());
    unlink(data_path.c_str());
    rmdir(drive.c_str());
    return 0;
}
