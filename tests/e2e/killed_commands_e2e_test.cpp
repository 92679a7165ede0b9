// The commands without the screen (--init, --import, --edit) killed or
// signalled as real processes: at random moments, and at every one of their
// system calls in turn. A file is there whole or not at all, a signal lets
// a write finish before it ends the program, a rewrite that a kill cut in
// two is completed by the next load, and what the user typed in the editor
// outlives the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/recorder.h"
#include "support/started_program.h"
#include "support/traced_program.h"

namespace hs {
namespace {

using test::ProgramStart;
using test::read_file;
using test::StartedProgram;
using test::TempDir;

std::string demo_file() {
    return read_file(std::string(HS_SOURCE_DIR) + "/demo/hopper.dat");
}

// The names in a directory that are neither of the given ones.
std::vector<std::string> others_in(const std::string& directory,
                                   const std::vector<std::string>& known) {
    std::vector<std::string> others;
    for (const std::string& name : test::file_names(directory))
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    return others;
}

// How long a run of the command takes here, in microseconds, so that the
// signals of a loop fall anywhere in it, from its start to a little past
// its end.
long run_time_us(const ProgramStart& start, int runs, const std::function<void()>& before_each) {
    long longest = 0;
    for (int i = 0; i < runs; ++i) {
        before_each();
        const auto began = std::chrono::steady_clock::now();
        StartedProgram program(start);
        program.wait();
        const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - began)
                                                .count());
        longest = std::max(longest, took);
    }
    return longest + longest / 4;
}

// ---------------------------------------------------------------------------
// --init

struct InitDrive {
    TempDir drive;
    ProgramStart start() const {
        ProgramStart start;
        start.args = {"--init"};
        start.env = {{"HOPSCOTTER_DRIVE_C", drive.path()}};
        return start;
    }
};

// Sends the signal to the command at a random moment of its run, tries
// times, and calls check after each run, with how the program ended.
void at_random_moments(const ProgramStart& start, int signal, int tries, unsigned seed,
                       const std::function<void()>& before,
                       const std::function<void(const StartedProgram&)>& check) {
    const long span = run_time_us(start, 5, before);
    std::mt19937 random(seed);
    for (int i = 0; i < tries; ++i) {
        before();
        StartedProgram program(start);
        usleep(static_cast<useconds_t>(random() % span));
        kill(program.pid(), signal);
        if (!program.wait()) ADD_FAILURE() << "the program did not end";
        check(program);
    }
}

// kill -9 anywhere in --init: the data file is not there, or it is the
// whole starter file; never an empty or cut one that would load as keys
// lost. What a killed run left behind goes with the next --init.
TEST(KilledCommands, InitKilledAtAnyMomentLeavesNoFileOrAWholeOne) {
    InitDrive d;
    const std::string path = d.drive.file("hopper.dat");
    int damaged = 0, whole = 0;
    constexpr int kTries = 300;
    at_random_moments(
        d.start(), SIGKILL, kTries, 24, [&] { unlink(path.c_str()); },
        [&](const StartedProgram&) {
            struct stat st;
            if (stat(path.c_str(), &st) != 0) return;
            ++(read_file(path) == demo_file() ? whole : damaged);
        });
    EXPECT_EQ(damaged, 0) << "of " << kTries << " tries (" << whole << " whole)";

    unlink(path.c_str());
    StartedProgram last(d.start());
    ASSERT_TRUE(last.wait());
    EXPECT_EQ(last.exit_status(), 0);
    EXPECT_EQ(others_in(d.drive.path(), {"hopper.dat"}), std::vector<std::string>{});
}

// A termination anywhere in --init ends it as the signal would; once the
// file is being written, the write is finished first. Nothing is left
// beside it either way.
TEST(KilledCommands, InitTerminatedAtAnyMomentFinishesTheFileFirst) {
    InitDrive d;
    const std::string path = d.drive.file("hopper.dat");
    int damaged = 0, left_behind = 0, not_ended_by_it = 0;
    constexpr int kTries = 200;
    at_random_moments(
        d.start(), SIGTERM, kTries, 25, [&] { unlink(path.c_str()); },
        [&](const StartedProgram& program) {
            if (program.signal() != SIGTERM && program.exit_status() != 0) ++not_ended_by_it;
            struct stat st;
            if (stat(path.c_str(), &st) == 0 && read_file(path) != demo_file()) ++damaged;
            left_behind += static_cast<int>(others_in(d.drive.path(), {"hopper.dat"}).size());
        });
    EXPECT_EQ(damaged, 0) << "of " << kTries << " tries";
    EXPECT_EQ(left_behind, 0) << "of " << kTries << " tries";
    EXPECT_EQ(not_ended_by_it, 0) << "of " << kTries << " tries";
}

// ---------------------------------------------------------------------------
// --import over a data file with a second link, which it rewrites in place

// The old file has a key on every operation key of page 0; the text keeps
// two of them, so the new file is shorter: a rewrite cut short leaves the
// old file's end after the new beginning.
std::string many_keys() {
    test::DataFileBuilder b;
    for (int key = 0; key < 36; ++key)
        b.description(0, key, "OLD KEY " + std::to_string(key))
            .contents(0, key, "echo the old contents of key " + std::to_string(key));
    return b.bytes();
}

constexpr const char* kNewText =
    "[operation page 0]\n"
    "A   NEW KEY A            | echo new a\n"
    "B   NEW KEY B            | echo new b\n";

struct LinkedDrive {
    TempDir drive, spare, texts;
    std::string path = drive.file("hopper.dat");

    LinkedDrive() { test::write_file(texts.file("keys.txt"), kNewText); }
    // The old file again, with its second name.
    void reset() const {
        unlink(drive.file("other").c_str());
        test::write_file(path, many_keys());
        link(path.c_str(), drive.file("other").c_str());
    }
    ProgramStart start(const std::vector<std::string>& args,
                       const std::string& output = "/dev/null") const {
        ProgramStart start;
        start.args = args;
        start.env = {{"HOPSCOTTER_DRIVE_C", drive.path()}, {"TMPDIR", spare.path()}};
        start.output = output;
        start.error = spare.file("stderr");
        return start;
    }
    ProgramStart import() const { return start({"--import", texts.file("keys.txt")}); }
    // The keys as --export gives them: a load of the file.
    std::string exported() const {
        StartedProgram program(start({"--export"}, spare.file("export")));
        if (!program.wait() || program.exit_status() != 0) return "!export failed";
        return read_file(spare.file("export"));
    }
    // What the import leaves when it is not cut short.
    std::string new_file() const {
        reset();
        StartedProgram program(import());
        program.wait();
        return read_file(path);
    }
};

// Sends the signal to the command at each of its system calls in turn, from
// the first to the last, and calls check after each run. The number of runs
// in which the signal came; 0 when the system refuses to trace.
int at_every_system_call(const ProgramStart& start, int signal, const std::function<void()>& before,
                         const std::function<void(const test::TracedEnd&)>& check) {
    int signalled = 0;
    for (int n = 1;; ++n) {
        before();
        const test::TracedEnd end = test::signal_at_system_call(start, n, signal);
        if (end.outcome != test::TracedEnd::kSignalled) {
            if (end.outcome == test::TracedEnd::kRefused) return 0;
            break;
        }
        ++signalled;
        check(end);
    }
    return signalled;
}

// kill -9 at every system call of --init: no file, or the whole one.
TEST(KilledCommands, InitKilledAtEverySystemCallLeavesNoFileOrAWholeOne) {
    InitDrive d;
    const std::string path = d.drive.file("hopper.dat");
    int damaged = 0;
    const int tries = at_every_system_call(
        d.start(), SIGKILL, [&] { unlink(path.c_str()); },
        [&](const test::TracedEnd&) {
            struct stat st;
            if (stat(path.c_str(), &st) == 0 && read_file(path) != demo_file()) ++damaged;
        });
    if (tries == 0) GTEST_SKIP() << "the system does not let the test trace the program";
    EXPECT_EQ(damaged, 0) << "of " << tries << " system calls";
}

// kill -9 at every system call of an import that rewrites the file in
// place: the next load finds the old keys or the new ones, never a file cut
// in two, and once it has loaded no safety copy is left.
TEST(KilledCommands, ARewriteInPlaceKilledAtEverySystemCallIsCompletedByTheNextLoad) {
    LinkedDrive d;
    const std::string old_file = many_keys();
    const std::string new_file = d.new_file();
    d.reset();
    const std::string old_keys = d.exported();
    test::write_file(d.path, new_file);
    const std::string new_keys = d.exported();
    ASSERT_NE(old_keys, new_keys);
    int damaged = 0, copies_left = 0, completed = 0;
    const int tries = at_every_system_call(
        d.import(), SIGKILL, [&] { d.reset(); },
        [&](const test::TracedEnd&) {
            const std::string keys = d.exported();
            if (keys != old_keys && keys != new_keys) ++damaged;
            const std::string now = read_file(d.path);
            if (now != old_file && now != new_file) ++damaged;
            if (read_file(d.spare.file("stderr")).find("has now been completed") !=
                std::string::npos)
                ++completed;
            copies_left += static_cast<int>(test::safety_copies().size());
            copies_left += static_cast<int>(others_in(d.spare.path(), {"stderr", "export"}).size());
        });
    if (tries == 0) GTEST_SKIP() << "the system does not let the test trace the program";
    EXPECT_GT(completed, 0) << "no kill fell into the rewrite";
    EXPECT_EQ(damaged, 0) << "of " << tries << " system calls (" << completed << " completed)";
    EXPECT_EQ(copies_left, 0) << "of " << tries << " system calls";
}

// A termination at every system call of such an import lets the rewrite
// finish: the file is old or new, whole, the program ends as the signal
// would (or had ended), and no safety copy is left.
TEST(KilledCommands, ARewriteInPlaceTerminatedAtEverySystemCallFinishesFirst) {
    LinkedDrive d;
    const std::string old_file = many_keys();
    const std::string new_file = d.new_file();
    int damaged = 0, copies_left = 0, not_ended_by_it = 0;
    const int tries = at_every_system_call(
        d.import(), SIGTERM, [&] { d.reset(); },
        [&](const test::TracedEnd& end) {
            const bool by_it = WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGTERM;
            if (!by_it && !(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0))
                ++not_ended_by_it;
            const std::string now = read_file(d.path);
            if (now != old_file && now != new_file) ++damaged;
            const std::vector<std::string> copies = test::safety_copies();
            copies_left += static_cast<int>(copies.size());
            copies_left += static_cast<int>(others_in(d.spare.path(), {"stderr"}).size());
            for (const std::string& copy : copies) unlink(copy.c_str());
        });
    if (tries == 0) GTEST_SKIP() << "the system does not let the test trace the program";
    EXPECT_EQ(damaged, 0) << "of " << tries << " system calls";
    EXPECT_EQ(copies_left, 0) << "of " << tries << " system calls";
    EXPECT_EQ(not_ended_by_it, 0) << "of " << tries << " system calls";
}

// ---------------------------------------------------------------------------
// --edit

// What the editor of these tests writes into its file before it waits.
constexpr const char* kEditedText = "[operation page 0]\nA EDITED | echo edited\n";

// --edit on the data file in drive, with TMPDIR at tmp, ended by signal while
// its editor runs; what standard error said. The program must end as the
// signal would.
std::string end_edit_by(int signal, const TempDir& drive, const std::string& tmp) {
    TempDir scripts;
    const std::string editor = scripts.file("editor");
    test::write_script(editor, std::string("#!/bin/sh\nprintf '") + kEditedText +
                                   "' > \"$1\"\n"
                                   ": > " +
                                   scripts.file("editing") +
                                   "\n"
                                   "while [ ! -e " +
                                   scripts.file("stop") + " ]; do sleep 0.02; done\n");
    ProgramStart start;
    start.args = {"--edit"};
    start.env = {
        {"HOPSCOTTER_DRIVE_C", drive.path()}, {"TMPDIR", tmp}, {"VISUAL", editor}, {"EDITOR", ""}};
    start.error = scripts.file("stderr");
    StartedProgram program(start);
    for (int i = 0; i < 500 && access(scripts.file("editing").c_str(), F_OK) != 0; ++i)
        usleep(20000);
    EXPECT_EQ(access(scripts.file("editing").c_str(), F_OK), 0) << "the editor did not start";

    kill(program.pid(), signal);
    EXPECT_TRUE(program.wait());
    test::write_file(scripts.file("stop"), "");
    EXPECT_EQ(program.signal(), signal);
    return read_file(scripts.file("stderr"));
}

// A signal that ends --edit while the editor runs: the editor (which runs on,
// and may still be saved) keeps its file, one line says where it is and how
// to import it, the file's name as the shell takes it back, and the program
// ends as the signal would. That import then writes what the user typed.
TEST(KilledCommands, AnEndingWhileTheEditorRunsKeepsItsFileAndSaysHowToImportIt) {
    const struct {
        const char* tmp;  // the temporary directory, in a fresh one
        bool quoted;      // whether its path is a word the shell takes apart
    } cases[] = {{"tmp", false}, {"my dir", true}};
    for (const auto& c : cases)
        for (const int signal : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(c.tmp) + " " + sigabbrev_np(signal));
            TempDir drive, spare;
            const std::string data = test::DataFileBuilder().description(0, 0, "OLD").bytes();
            test::write_file(drive.file("hopper.dat"), data);
            const std::string tmp = spare.file(c.tmp);
            ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);

            const std::string err = end_edit_by(signal, drive, tmp);
            const std::vector<std::string> kept = test::file_names(tmp);
            ASSERT_EQ(kept.size(), 1u);
            const std::string file = tmp + "/" + kept[0];
            const std::string word = c.quoted ? "'" + file + "'" : file;
            EXPECT_EQ(read_file(file), kEditedText);
            EXPECT_EQ(
                err,
                "hopscotter: ended by a signal while the editor had the keys; the text is kept "
                "in " +
                    word + " (to write it to the data file: hopscotter --import " + word + ")\n");
            EXPECT_EQ(read_file(drive.file("hopper.dat")), data);

            ProgramStart import;
            import.args = {"--import", file};
            import.env = {{ "HOPSCOTTER_DRIVE_C", drive.path() }};
            StartedProgram imported(import);
            ASSERT_TRUE(imported.wait());
            EXPECT_EQ(imported.exit_status(), 0);
            EXPECT_EQ(read_file(drive.file("hopper.dat")), test::DataFileBuilder()
                                                               .description(0, 0, "EDITED")
                                                               .contents(0, 0, "echo edited")
                                                               .bytes());
        }
}

// A temporary directory whose name is long when written as a shell word
// (each quote in it takes four characters) still has its file kept, and the
// line about it is one whole line.
TEST(KilledCommands, AnEndingWhileTheEditorRunsKeepsItsFileWhateverTheDirectorysName) {
    TempDir drive, spare;
    test::write_file(drive.file("hopper.dat"), test::DataFileBuilder().bytes());
    std::string tmp = spare.path();
    for (int i = 0; i < 6; ++i) {
        tmp += "/" + std::string(200, '\'');
        ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    }

    const std::string err = end_edit_by(SIGTERM, drive, tmp);
    const std::vector<std::string> kept = test::file_names(tmp);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(tmp + "/" + kept[0]), kEditedText);
    EXPECT_EQ(err.rfind("hopscotter: ended by a signal while the editor had the keys; the text "
                        "is kept in '",
                        0),
              0u)
        << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(err.substr(err.size() - 2), ")\n");
}

}  // namespace
}  // namespace hs
